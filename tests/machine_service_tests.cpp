// The machine's service points and the BIOS services around them: signals and breaks
// reaching their vectors, idle and delay on virtual time, the video refresh, the equipment
// word, the speaker's log and the far heap.
#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <thread>

#include "pc/host/interrupt_signal.h"
#include "pc/machine.h"
#include "shell/platform/bios.h"
#include "shell/platform/dos.h"

namespace {

// Drives a headless machine from two sides, through its MachineScope and through the lmd BIOS and
// DOS calls, and checks that what one side does shows up on the other. The scope has to be built
// before the lmd calls, since these take no machine argument. Delays move the machine's own clock,
// so tick counts and tone times are compared exactly. Interrupt handlers are plain functions, so
// the one here leaves its count in this global, which the test sets to 0 before use.
int ctrl_c_calls = 0;
void count_ctrl_c() { ++ctrl_c_calls; }

TEST(MachineServiceTest, SigintAndDosBreakRaiseVector23hAtTheNextServicePoint) {
  pc::MachineScope scope(pc::headless_test_config());
  ctrl_c_calls = 0;
  lmd::setvect(0x23, count_ctrl_c);
  pc::Machine::note_interrupt_signal();  // what the SIGINT handler does
  EXPECT_EQ(ctrl_c_calls, 0) << "nothing happens between service points";
  scope->service();
  EXPECT_EQ(ctrl_c_calls, 1);
  scope->service();
  EXPECT_EQ(ctrl_c_calls, 1) << "one signal, one interrupt";

  // Ctrl-Break with DOS's own 1Bh in place becomes a Ctrl-C for the program.
  scope->scan_code(0x1D);
  // With Ctrl held down by 1D, the prefixed pair E0 46 is the Break key; 46 without the prefix
  // would be Scroll Lock.
  scope->scan_code(0xE0);
  scope->scan_code(0x46);
  scope->service();
  EXPECT_EQ(ctrl_c_calls, 2);
}

// A wait without a deadline ends at a SIGINT, also at one that came before the wait began.
TEST(MachineServiceTest, ASigintEndsASleepWithoutDeadline) {
  // The empty braces zero sa_flags, so SA_RESTART is off and a system call that the signal
  // interrupts is not restarted on that account.
  struct sigaction noting {
  }, previous{};
  noting.sa_handler = [](int) { pc::note_interrupt_signal(); };
  sigemptyset(&noting.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &noting, &previous), 0);
  // Drops a signal noted earlier, so that the first sleep is ended by the note made just below and
  // by nothing older.
  pc::take_interrupt_signal();

  pc::note_interrupt_signal();
  // With no deadline, a missed note would hang the test here instead of failing it.
  pc::sleep_until_signal(pc::NO_DEADLINE_US);
  EXPECT_TRUE(pc::take_interrupt_signal()) << "the noted signal waits to be taken";

  pthread_t sleeper = pthread_self();
  // pthread_kill aims the signal at the sleeping thread; one sent to the whole process could be
  // handled on another. It may land before or after the sleep begins, and both orders must end the
  // sleep.
  std::thread sender([sleeper] { pthread_kill(sleeper, SIGINT); });
  pc::sleep_until_signal(pc::NO_DEADLINE_US);
  sender.join();
  EXPECT_TRUE(pc::take_interrupt_signal());
  sigaction(SIGINT, &previous, nullptr);
}

TEST(MachineServiceTest, IdleAndDelayPassVirtualTime) {
  pc::MachineScope scope(pc::headless_test_config());
  uint32_t start = lmd::peekl(0x40, 0x6C);
  lmd::release_time_slice();
  EXPECT_EQ(lmd::peekl(0x40, 0x6C), start + 1) << "idle waits at most one tick";
  lmd::delay(1000);
  // 18 ticks of about 54.9 ms take 988.7 ms and a 19th would need 1043.6 ms, so 1000 ms from a
  // tick's start adds 18.
  EXPECT_EQ(lmd::peekl(0x40, 0x6C), start + 1 + 18);
}

TEST(MachineServiceTest, VideoRefreshAndEquipmentThroughInt86) {
  pc::MachineConfig config = pc::headless_test_config();
  config.drives.floppies = 2;
  pc::MachineScope scope(config);
  lmd::REGS regs{};
  regs.h.ah = 0x12;
  regs.h.bl = 0x36;
  regs.h.al = 1;
  lmd::int86(0x10, &regs, &regs);
  EXPECT_EQ(regs.h.al, 0x12) << "the service is supported";
  EXPECT_FALSE(scope->vga().refresh_on());
  EXPECT_EQ(scope->vga().shown_colours()[15], 0u) << "a dark screen shows DAC register 0";
  // All three registers are loaded again because the call wrote its results into the same
  // structure: AL now holds 12h.
  regs.h.ah = 0x12;
  regs.h.bl = 0x36;
  regs.h.al = 0;
  lmd::int86(0x10, &regs, &regs);
  EXPECT_TRUE(scope->vga().refresh_on());

  lmd::int86(0x11, &regs, &regs);
  // The field holds the number of drives less one: 2 - 1 = 1, which at bit 6 is 40h. Bit 0 says
  // that there are floppies at all.
  EXPECT_EQ(regs.x.ax & 0xC0, 0x40) << "bits 6-7: two floppies";
  EXPECT_EQ(regs.x.ax & 0x01, 0x01);
}

TEST(MachineServiceTest, SpeakerLogsEachToneWithItsTime) {
  pc::MachineScope scope(pc::headless_test_config());
  uint64_t t0 = scope->timer().now_us();
  lmd::sound(500);
  lmd::delay(5);
  lmd::nosound();
  const auto& log = scope->speaker().log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], (pc::Tone{t0, 500}));
  // Silence is logged as a tone of 0 Hz, 5 ms or 5000 us after the start; the delay itself adds no
  // entry.
  EXPECT_EQ(log[1], (pc::Tone{t0 + 5000, 0}));
  EXPECT_EQ(scope->speaker().current_hz(), 0u);
}

TEST(MachineServiceTest, FarHeapRefusesWhatIsNotThereAndTakesBackWhatIsFreed) {
  pc::MachineScope scope(pc::headless_test_config());
  scope->far_heap_free = 1000;
  void* block = lmd::farmalloc(600);
  ASSERT_NE(block, nullptr);
  // 600 of the 1000 bytes are taken, so at most 400 are left.
  EXPECT_EQ(lmd::farmalloc(600), nullptr);
  lmd::farfree(block);
  // Succeeds only if the free gave back all 600 bytes and a block is charged no overhead.
  void* again = lmd::farmalloc(1000);
  EXPECT_NE(again, nullptr);
  lmd::farfree(again);
}

TEST(MachineServiceTest, IdleAfterLeavingGraphicsWithAFramePending) {
  pc::MachineConfig config = pc::headless_test_config();
  config.time = pc::TimeMode::Real;
  pc::MachineScope scope(config);
  std::string error;
  ASSERT_TRUE(scope->enter_graphics(error)) << error;
  scope->vga().mark_changed();
  scope->service();
  scope->vga().mark_changed();
  scope->service();  // within one refresh: this frame waits
  scope->leave_graphics();
  // The frame marked last has lost its display; what counts is that idle() still returns.
  scope->idle();
  EXPECT_FALSE(scope->in_graphics());
}

TEST(MachineServiceTest, BiosDataAreaWordsStandAtAnyOffset) {
  pc::MachineScope scope(pc::headless_test_config());
  scope->bda().set_byte(0x17, 0x12);
  scope->bda().set_byte(0x18, 0x34);
  // The low byte comes first, so 12h at 17h and 34h at 18h read as 3412h, here from an odd offset.
  EXPECT_EQ(lmd::peek(0x40, 0x17), 0x3412);
  EXPECT_EQ(lmd::peekl(0x40, 0x6D), scope->bda().dword(0x6D));
  EXPECT_EQ(lmd::peek(0x40, 0xFF), 0) << "past the end of the area";
}

// Writes to stderr because the exit test matches its pattern against the child's stderr.
void closing() { std::fputs("close handler ran\n", stderr); }

TEST(MachineServiceTest, ClosingTheWindowRunsTheProgramsHandlerThenEnds) {
  // The block runs in a child process, so its exit does not end the test run. A close_requested()
  // that returned would fail the test.
  EXPECT_EXIT(
      {
        pc::MachineScope scope(pc::headless_test_config());
        lmd::set_close_handler(closing);
        scope->close_requested();
      },
      ::testing::ExitedWithCode(0), "close handler ran");
}

}  // namespace
