#pragma once
// The PC BIOS services, the speaker and the mouse driver under their platform names.
#include <cstdint>

#include "pc/bios/mouse_driver.h"

namespace lmd {

struct WORDREGS {
  uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
  uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
  WORDREGS x;
  BYTEREGS h;
};

// INT 10h (AH=12h BL=36h: video refresh), 11h (equipment word), 16h (keyboard services
// 0, 1, 2), 2Fh (AX=1680h: release the time slice). Returns AX.
int int86(int intno, REGS* inregs, REGS* outregs);

// 0: wait for and read a key word; 1: the waiting key word, or 0 if none; 2: shift state.
int bioskey(int cmd);

// Memory at segment:offset; only the BIOS data area (segment 0040h) is there.
uint8_t peekb(uint16_t segment, uint16_t offset);
uint16_t peek(uint16_t segment, uint16_t offset);
// The double word at segment:offset, read in one access.
uint32_t peekl(uint16_t segment, uint16_t offset);

void sound(unsigned frequency_hz);
void nosound();
void delay(unsigned milliseconds);

// The DOS idle call: nothing to do until input arrives or the next timer tick.
void release_time_slice();

// INT 33h. Service 0Ch takes the user handler that ES:DX points to on a PC.
using MouseRegs = pc::MouseRegisters;
using MouseUserHandler = pc::MouseUserHandler;
void int33(MouseRegs& regs, MouseUserHandler handler = nullptr);

// What the program wants done when the user closes the window.
void set_close_handler(void (*handler)());

}  // namespace lmd
