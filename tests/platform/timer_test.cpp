// Timers on the virtual clock: window timers, timers without a window, kill,
// reset, order of firing, and the 32- and 64-bit tick counts.
#include "platform/window.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {
class TimerTest : public HeadlessTest {
protected:
    // A window that notes "id@tick" for each WM_TIMER it receives.
    HWND timer_window(std::vector<std::string>& fired)
    {
        // The callback holds a reference to the caller's list, so the list must still exist
        // whenever the window receives a timer message.
        return CreateRecorder("timers", WS_POPUP, 0, 0, 50, 50, nullptr, 0,
                              [&fired](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                                  // The id arrives in the first message parameter. The tick is
                                  // read on delivery, so an entry shows when the message was
                                  // handled, not when it fell due.
                                  if (m == WM_TIMER)
                                      fired.push_back(std::to_string(w) + "@" +
                                                      std::to_string(GetTickCount()));
                                  return std::nullopt;
                              });
    }
};

// A timer procedure has no parameter for a caller's own data, so its calls are logged in this
// shared list. A test that uses it clears it first, or entries from an earlier test would be
// counted.
std::vector<std::string> fired_by_proc;
// It writes down all four arguments, so a test can check the window, message, id and time it was
// called with.
void CALLBACK_timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    fired_by_proc.push_back((window ? "window " : "no window ") + std::to_string(message) + " " +
                            std::to_string(id) + "@" + std::to_string(time));
}

TEST_F(TimerTest, ThousandMillisecondTimerFiresExactlyOnceAfterThousandMilliseconds)
{
    std::vector<std::string> fired;
    HWND window = timer_window(fired);
    const DWORD start = GetTickCount();
    ASSERT_EQ(SetTimer(window, 52, 1000, nullptr), 52u);

    // Stopping at 999 and then adding 1 pins the moment down to the millisecond: a timer that
    // fires early fails the first check, a late one the second.
    headless().advance(999);
    EXPECT_TRUE(fired.empty());
    headless().advance(1);
    EXPECT_THAT(fired, ElementsAre("52@" + std::to_string(start + 1000)));
    // Nothing more until the next period is complete.
    headless().pump();
    // The second period ends at start + 2000 and the clock now stands at start + 1999, so the
    // count must still be one.
    headless().advance(999);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, KilledTimerNeverFiresAgain)
{
    std::vector<std::string> fired;
    HWND window = timer_window(fired);
    SetTimer(window, 1, 1000, nullptr);
    headless().advance(1000);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_TRUE(KillTimer(window, 1));
    // Ten further periods go by, so a timer that was merely delayed would show up.
    headless().advance(10000);
    EXPECT_EQ(fired.size(), 1u);
    // The return value tells whether there was a timer to remove, so a second call for the same id
    // fails.
    EXPECT_FALSE(KillTimer(window, 1));
}

TEST_F(TimerTest, TimerKilledWhileDueDoesNotFire)
{
    std::vector<std::string> fired;
    HWND window = timer_window(fired);
    SetTimer(window, 1, 1000, nullptr);
    // set_clock moves the time without delivering messages, unlike advance. That leaves a gap in
    // which the timer is due and can still be killed before pump looks for it.
    headless().set_clock(headless().now_ms() + 5000); // due, not yet taken
    KillTimer(window, 1);
    headless().pump();
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimerTest, TimerWithoutAWindowCallsItsProcedure)
{
    fired_by_proc.clear();
    const DWORD start = GetTickCount();
    // Without a window the id given is not kept: the returned one names the timer.
    const UINT_PTR id = SetTimer(nullptr, 57, 1000, CALLBACK_timer_proc);
    ASSERT_NE(id, 0u);
    headless().advance(1000);
    // The id reported must be the one SetTimer returned, since that is what the procedure has to
    // pass to KillTimer.
    ASSERT_THAT(fired_by_proc, ElementsAre("no window " + std::to_string(WM_TIMER) + " " +
                                           std::to_string(id) + "@" + std::to_string(start + 1000)));
    // The procedure may stop its own timer, as the index-file closer does.
    EXPECT_TRUE(KillTimer(nullptr, id));
    headless().advance(5000);
    EXPECT_EQ(fired_by_proc.size(), 1u);
}

TEST_F(TimerTest, WindowTimerWithAProcedureCallsTheProcedureInsteadOfTheWindow)
{
    fired_by_proc.clear();
    std::vector<std::string> fired;
    HWND window = timer_window(fired);
    // Giving both a window and a procedure sends the event to the procedure; the window's own list
    // must stay empty so that nothing is handled twice.
    SetTimer(window, 9, 100, CALLBACK_timer_proc);
    headless().advance(100);
    EXPECT_EQ(fired_by_proc.size(), 1u);
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimerTest, AdvanceFiresDueTimersInTimeOrder)
{
    std::vector<std::string> fired;
    HWND window = timer_window(fired);
    const DWORD t0 = GetTickCount();
    SetTimer(window, 51, 200, nullptr);
    SetTimer(window, 52, 500, nullptr);
    SetTimer(window, 53, 200, nullptr); // due with 51; made later, so after it
    headless().advance(600);
    auto at = [t0](int id, int offset) { return std::to_string(id) + "@" + std::to_string(t0 + offset); };
    // In 600 milliseconds the timers of 200 fire three times each and the one of 500 once, seven
    // entries in all. One advance must stop at each due time, as the ticks recorded are 200, 400,
    // 500 and 600 and not the final time.
    EXPECT_THAT(fired, ElementsAre(at(51, 200), at(53, 200), at(51, 400), at(53, 400), at(52, 500),
                                   at(51, 600), at(53, 600)));
}

TEST_F(TimerTest, ABusyProgramGetsOneTimerMessageForSeveralPeriods)
{
    std::vector<std::string> fired;
    HWND window = timer_window(fired);
    SetTimer(window, 1, 100, nullptr);
    // Periods that pass unserved are not queued: ten of them give one message, so a slow program
    // is not flooded when it returns to its loop.
    headless().set_clock(headless().now_ms() + 1000); // ten periods pass without the loop
    headless().pump();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, SettingAnExistingTimerRestartsIt)
{
    std::vector<std::string> fired;
    HWND window = timer_window(fired);
    SetTimer(window, 4, 1000, nullptr);
    headless().advance(800);
    // Setting the same id again replaces the due time instead of adding a timer. The first would
    // have fired at 1000; restarted at 800 it is due at 1800, so nothing has come by 1600 and one
    // message comes at 1800.
    SetTimer(window, 4, 1000, nullptr);
    headless().advance(800);
    EXPECT_TRUE(fired.empty());
    headless().advance(200);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, DestroyingTheWindowEndsItsTimers)
{
    std::vector<std::string> fired;
    HWND window = timer_window(fired);
    SetTimer(window, 1, 100, nullptr);
    SetTimer(window, 2, 100, nullptr);
    EXPECT_EQ(headless().timer_count(), 2u);
    DestroyWindow(window);
    EXPECT_EQ(headless().timer_count(), 0u);
    // The handle no longer names a window, so SetTimer returns 0 and no timer is made.
    EXPECT_EQ(SetTimer(window, 3, 100, nullptr), 0u);
}

TEST_F(TimerTest, ShortPeriodsAreRaisedToTenMilliseconds)
{
    std::vector<std::string> fired;
    HWND window = timer_window(fired);
    // A period of 0 is accepted but treated as 10, so nothing fires at 9 and the first message
    // comes at 10.
    SetTimer(window, 1, 0, nullptr);
    headless().advance(9);
    EXPECT_TRUE(fired.empty());
    headless().advance(1);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, TickCountsAreThirtyTwoAndSixtyFourBits)
{
    // The clock is put 16 milliseconds before the 32-bit count overflows. Adding 0x20 gives
    // 0x100000010, of which the short count keeps the low half, 0x10, while the long one keeps it
    // all.
    headless().set_clock(0xFFFFFFF0ull);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    headless().advance(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u); // wrapped
    EXPECT_EQ(GetTickCount64(), 0x100000010ull);
}
} // namespace
