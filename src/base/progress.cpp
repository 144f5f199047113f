#include "base/progress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "base/progress_line.h"
#include "base/settings.h"
#include "platform/platform.h"

// Every figure is an atomic, since AddProgress comes from any thread. Of the threads that find a
// draw due, one claims it and draws; the others go on at once. Nothing here allocates, so that
// the line can still be erased before the report of a memory failure.

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kDefaultDelayMilliseconds = 1000;
constexpr std::uint64_t kLongestDelayMilliseconds = 999'999'999;
constexpr std::int64_t kRedrawNanoseconds = 100'000'000;  // ten draws a second at most
constexpr std::size_t kPhases = 4;

enum TerminalState : int { kNotChecked, kNoTerminal, kOnTerminal };

std::atomic<int> gTerminal{kNotChecked};
std::atomic<bool> gOpen{false};  // a phase is shown, and the line may be drawn
std::atomic<std::size_t> gPhase{0};
// Each phase's work: its count and its total, kept apart so that a phase can count before it is
// shown, and a draw never mixes the figures of two.
std::atomic<std::uint64_t> gDone[kPhases];
std::atomic<std::uint64_t> gTotal[kPhases];
std::atomic<std::uint64_t> gDoneWhenShown{0};  // the count of the phase shown, as it was shown
std::atomic<std::int64_t> gShownSince{0};
std::atomic<std::int64_t> gFirstDraw{0};  // the line appears from this time on
std::atomic<std::int64_t> gNextDraw{0};   // no draw before this time
std::atomic<bool> gDrawing{false};        // held by the thread that draws or erases
std::atomic<std::size_t> gShownWidth{0};  // the columns the line on the terminal takes

std::size_t IndexOf(ProgressPhase phase) { return static_cast<std::size_t>(phase); }

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// LINEMATE_PROGRESS_DELAY_MS: how long a run goes before the line may first appear.
std::int64_t FirstDelayNanoseconds() {
  const auto milliseconds =
      ReadSetting("LINEMATE_PROGRESS_DELAY_MS", {0, kLongestDelayMilliseconds});
  return static_cast<std::int64_t>(milliseconds.value_or(kDefaultDelayMilliseconds)) * 1'000'000;
}

// The columns a redraw may fill now; never more than the line's own room.
std::size_t TerminalRoom() {
  return std::min(platform::RedrawnLineColumns(), kProgressLineRoom - 1);
}

void WriteToTerminal(const char* bytes, std::size_t size) {
  // The line is no result: a standard error that fails only loses it.
  platform::WriteFixedText(platform::ConsoleStream::kError, std::string_view(bytes, size));
}

std::uint64_t PerSecond(std::uint64_t done, std::int64_t nanoseconds) {
  const auto microseconds = static_cast<std::uint64_t>(nanoseconds / 1000);
  if (microseconds == 0) return 0;
  return done / microseconds * 1'000'000 + done % microseconds * 1'000'000 / microseconds;
}

// Draws over the line shown before; the caller holds gDrawing.
void DrawLine(std::int64_t now) {
  const std::size_t phase = gPhase.load(std::memory_order_acquire);
  ProgressFigures figures;
  figures.phase = static_cast<ProgressPhase>(phase);
  figures.done = gDone[phase].load(std::memory_order_relaxed);
  figures.total = gTotal[phase].load(std::memory_order_relaxed);
  const std::uint64_t before = gDoneWhenShown.load(std::memory_order_relaxed);
  figures.perSecond = PerSecond(figures.done > before ? figures.done - before : 0,
                                now - gShownSince.load(std::memory_order_relaxed));
  char line[1 + 2 * kProgressLineRoom];
  line[0] = '\r';
  // A line that the terminal wrapped would push every redraw after it a row down.
  const std::size_t room = TerminalRoom();
  const std::size_t width = CutProgressLine(line + 1, FormatProgressLine(figures, line + 1), room);
  // Blanks over what a longer line before left, as far as the window still holds it.
  const std::size_t shown = std::min(gShownWidth.load(std::memory_order_relaxed), room);
  const std::size_t padding = shown > width ? shown - width : 0;
  std::memset(line + 1 + width, ' ', padding);
  // An interrupt blanks all that the line covers, the padding that the cursor stands after
  // included; from before the write, as the interrupt may come while it goes on.
  platform::NoteShownLine(width + padding);
  WriteToTerminal(line, 1 + width + padding);
  gShownWidth.store(width, std::memory_order_relaxed);
}

void DrawIfDue() {
  const std::int64_t now = Now();
  std::int64_t due = gNextDraw.load(std::memory_order_relaxed);
  if (now < due) return;
  if (!gNextDraw.compare_exchange_strong(due, now + kRedrawNanoseconds)) return;
  if (gDrawing.exchange(true, std::memory_order_acquire)) return;
  // EndProgress closes the phase before it takes gDrawing: a draw that finds it closed here
  // would come after the erasure.
  if (gOpen.load()) DrawLine(now);
  gDrawing.store(false, std::memory_order_release);
}

// Draws at once, due or not, where the line is shown or its delay has passed: a phase's
// beginning and its end, beside the draws ten times a second.
void DrawPhaseChange() {
  const std::int64_t now = Now();
  if (gShownWidth.load(std::memory_order_relaxed) == 0 &&
      now < gFirstDraw.load(std::memory_order_relaxed)) {
    return;
  }
  while (gDrawing.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  if (gOpen.load()) DrawLine(now);
  gNextDraw.store(now + kRedrawNanoseconds, std::memory_order_relaxed);
  gDrawing.store(false, std::memory_order_release);
}

bool OnTerminal() {
  int state = gTerminal.load(std::memory_order_acquire);
  if (state != kNotChecked) return state == kOnTerminal;
  state = platform::IsTerminal(platform::ConsoleStream::kError) ? kOnTerminal : kNoTerminal;
  // The delay counts from the first phase of the run.
  gFirstDraw.store(Now() + FirstDelayNanoseconds(), std::memory_order_relaxed);
  gNextDraw.store(gFirstDraw.load(std::memory_order_relaxed), std::memory_order_relaxed);
  gTerminal.store(state, std::memory_order_release);
  return state == kOnTerminal;
}

}  // namespace

void BeginProgress(ProgressPhase phase, std::uint64_t total) {
  if (!OnTerminal()) return;
  const std::size_t index = IndexOf(phase);
  gTotal[index].store(total, std::memory_order_relaxed);
  gDoneWhenShown.store(gDone[index].load(std::memory_order_relaxed), std::memory_order_relaxed);
  gShownSince.store(Now(), std::memory_order_relaxed);
  gPhase.store(index, std::memory_order_release);
  gOpen.store(true);
  DrawPhaseChange();
}

void AddProgress(ProgressPhase phase, std::uint64_t done) {
  if (gTerminal.load(std::memory_order_relaxed) != kOnTerminal) return;
  const std::size_t index = IndexOf(phase);
  gDone[index].fetch_add(done, std::memory_order_relaxed);
  if (gOpen.load(std::memory_order_relaxed) && gPhase.load(std::memory_order_relaxed) == index) {
    DrawIfDue();
  }
}

void FinishProgress(ProgressPhase phase) {
  if (gTerminal.load(std::memory_order_relaxed) != kOnTerminal) return;
  const std::size_t index = IndexOf(phase);
  // A phase that did less than it planned (an input that ended at a NUL byte, or shrank) has
  // still done all there was.
  const std::uint64_t total = gTotal[index].load(std::memory_order_relaxed);
  const std::uint64_t done = gDone[index].load(std::memory_order_relaxed);
  if (done < total) gDone[index].fetch_add(total - done, std::memory_order_relaxed);
  // Drawn whenever it comes, so that the line never leaves a phase short of its total.
  if (gOpen.load() && gPhase.load(std::memory_order_relaxed) == index) DrawPhaseChange();
}

void EndProgress() {
  // With no phase open, no draw can be under way: the EndProgress that closed it waited for it.
  if (!gOpen.exchange(false) && gShownWidth.load(std::memory_order_relaxed) == 0) return;
  // A draw takes a moment and never fails, so this wait is short.
  while (gDrawing.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  if (gShownWidth.load(std::memory_order_relaxed) > 0) {
    // Blanks as far as the window still holds the line, and never past it.
    const std::size_t width = std::min(gShownWidth.load(std::memory_order_relaxed), TerminalRoom());
    char blank[2 + kProgressLineRoom];
    WriteToTerminal(blank, platform::FormBlankLine(blank, width));
    gShownWidth.store(0, std::memory_order_relaxed);
    platform::NoteShownLine(0);
  }
  gDrawing.store(false, std::memory_order_release);
}
