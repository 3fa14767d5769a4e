#include "shell/platform/bios.h"

#include "pc/machine.h"

namespace lmd {

namespace {

// INT 10h AH=12h BL=36h: AL=0 refresh on, AL=1 off; AL=12h tells it is supported.
void video_service(const REGS& in, REGS& out) {
  if (in.h.ah == 0x12 && in.h.bl == 0x36 && in.h.al <= 1) {
    pc::machine().vga().set_refresh(in.h.al == 0);
    out.h.al = 0x12;
  }
}

void keyboard_service(const REGS& in, REGS& out) {
  switch (in.h.ah) {
    case 0x00:
      out.x.ax = static_cast<uint16_t>(bioskey(0));
      break;
    case 0x01: {
      uint16_t word = static_cast<uint16_t>(bioskey(1));
      out.x.ax = word;
      out.x.flags = word ? 0 : 0x40;  // ZF set when no key waits
      break;
    }
    case 0x02:
      out.h.al = static_cast<uint8_t>(bioskey(2));
      break;
    default:
      break;
  }
}

}  // namespace

int int86(int intno, REGS* inregs, REGS* outregs) {
  REGS in = *inregs;
  REGS out = in;
  out.x.cflag = 0;
  switch (intno) {
    case 0x10:
      video_service(in, out);
      break;
    case 0x11:
      out.x.ax = pc::machine().bda().word(pc::bda::EQUIPMENT_WORD);
      break;
    case 0x16:
      keyboard_service(in, out);
      break;
    case 0x2F:
      if (in.x.ax == 0x1680) {
        pc::machine().idle();
        out.h.al = 0;  // the call is supported
      }
      break;
    default:
      break;
  }
  *outregs = out;
  return out.x.ax;
}

int bioskey(int cmd) {
  pc::Machine& m = pc::machine();
  switch (cmd) {
    case 0:
      while (!m.keyboard().key_waiting()) m.idle();
      return m.keyboard().read_key();
    case 1:
      if (!m.keyboard().key_waiting()) return 0;
      {
        // Peek without removing: read the word at the buffer head.
        uint16_t head = m.bda().word(pc::bda::KEY_BUFFER_HEAD);
        uint16_t word = m.bda().word(head);
        // A waiting null key (Ctrl-Break) still counts as a key; report it non-zero
        // the way the zero flag would, keeping the word itself 0 for service 0.
        return word != 0 ? word : -1;
      }
    case 2:
      return m.keyboard().shift_state();
    default:
      return 0;
  }
}

uint8_t peekb(uint16_t segment, uint16_t offset) {
  if (segment != pc::bda::SEGMENT || offset > 0xFF) return 0;
  return pc::machine().bda().byte(offset);
}

uint16_t peek(uint16_t segment, uint16_t offset) {
  if (segment != pc::bda::SEGMENT || offset > 0xFE) return 0;
  return pc::machine().bda().word(offset);
}

uint32_t peekl(uint16_t segment, uint16_t offset) {
  if (segment != pc::bda::SEGMENT || offset > 0xFC) return 0;
  pc::Machine& m = pc::machine();
  if (offset == pc::bda::TICK_COUNT) m.timer().update();
  return m.bda().dword(offset);
}

void sound(unsigned frequency_hz) {
  pc::Machine& m = pc::machine();
  m.speaker().sound(frequency_hz, m.timer().now_us());
}

void nosound() {
  pc::Machine& m = pc::machine();
  m.speaker().nosound(m.timer().now_us());
}

void delay(unsigned milliseconds) { pc::machine().delay_ms(milliseconds); }

void release_time_slice() {
  REGS regs{};
  regs.x.ax = 0x1680;
  int86(0x2F, &regs, &regs);
}

void int33(MouseRegs& regs, MouseUserHandler handler) {
  pc::machine().mouse().int33(regs, handler);
}

void set_close_handler(void (*handler)()) { pc::machine().set_close_handler(handler); }

}  // namespace lmd
