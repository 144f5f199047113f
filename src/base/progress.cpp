#include "base/progress.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "base/progress_line.h"
#include "platform/platform.h"

// Every figure is an atomic, since AddProgress comes from any thread. Of the threads that find a
// draw due, one claims it and draws; the others go on at once. Nothing here allocates, so that
// the line can still be erased before the report of a memory failure.

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kDefaultDelayMilliseconds = 1000;
constexpr std::int64_t kRedrawNanoseconds = 100'000'000;  // ten draws a second at most

enum TerminalState : int { kNotChecked, kNoTerminal, kOnTerminal };

std::atomic<int> gTerminal{kNotChecked};
std::atomic<bool> gOpen{false};  // a phase runs, and the line may be drawn
std::atomic<int> gPhase{0};
std::atomic<std::uint64_t> gTotal{0};
std::atomic<std::uint64_t> gDone{0};
std::atomic<std::int64_t> gPhaseStart{0};
std::atomic<std::int64_t> gNextDraw{0};   // no draw before this time
std::atomic<bool> gDrawing{false};        // held by the thread that draws or erases
std::atomic<std::size_t> gShownWidth{0};  // the columns the line on the terminal takes

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// LINEMATE_PROGRESS_DELAY_MS: how long a run goes before the line may first appear.
std::int64_t FirstDelayNanoseconds() {
  std::int64_t milliseconds = kDefaultDelayMilliseconds;
  if (const char* text = std::getenv("LINEMATE_PROGRESS_DELAY_MS")) {
    std::int64_t parsed = 0;
    std::size_t digits = 0;
    for (; text[digits] >= '0' && text[digits] <= '9' && digits < 9; ++digits)
      parsed = parsed * 10 + (text[digits] - '0');
    if (digits > 0 && text[digits] == '\0') milliseconds = parsed;
  }
  return milliseconds * 1'000'000;
}

void WriteToTerminal(const char* bytes, std::size_t size) {
  // The line is no result: a standard error that fails only loses it.
  platform::WriteFixedText(platform::ConsoleStream::kError, std::string_view(bytes, size));
}

// Draws over the line shown before; the caller holds gDrawing.
void DrawLine(std::int64_t now) {
  ProgressFigures figures;
  figures.phase = static_cast<ProgressPhase>(gPhase.load(std::memory_order_relaxed));
  figures.done = gDone.load(std::memory_order_relaxed);
  figures.total = gTotal.load(std::memory_order_relaxed);
  figures.elapsedMicroseconds = (now - gPhaseStart.load(std::memory_order_relaxed)) / 1000;
  char line[1 + 2 * kProgressLineRoom];
  line[0] = '\r';
  const std::size_t width = FormatProgressLine(figures, line + 1);
  const std::size_t shown = gShownWidth.load(std::memory_order_relaxed);
  // Blanks over what a longer line before left.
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

bool OnTerminal() {
  int state = gTerminal.load(std::memory_order_acquire);
  if (state != kNotChecked) return state == kOnTerminal;
  state = platform::IsTerminal(platform::ConsoleStream::kError) ? kOnTerminal : kNoTerminal;
  // The delay counts from the first phase of the run.
  gNextDraw.store(Now() + FirstDelayNanoseconds(), std::memory_order_relaxed);
  gTerminal.store(state, std::memory_order_release);
  return state == kOnTerminal;
}

}  // namespace

void BeginProgress(ProgressPhase phase, std::uint64_t total) {
  if (!OnTerminal()) return;
  gPhase.store(static_cast<int>(phase), std::memory_order_relaxed);
  gTotal.store(total, std::memory_order_relaxed);
  gDone.store(0, std::memory_order_relaxed);
  gPhaseStart.store(Now(), std::memory_order_relaxed);
  gOpen.store(true);
  DrawIfDue();
}

void AddProgress(std::uint64_t bytes) {
  if (!gOpen.load(std::memory_order_relaxed)) return;
  gDone.fetch_add(bytes, std::memory_order_relaxed);
  DrawIfDue();
}

void EndProgress() {
  // With no phase open, no draw can be under way: the EndProgress that closed it waited for it.
  if (!gOpen.exchange(false) && gShownWidth.load(std::memory_order_relaxed) == 0) return;
  // A draw takes a moment and never fails, so this wait is short.
  while (gDrawing.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  const std::size_t width = gShownWidth.load(std::memory_order_relaxed);
  if (width > 0) {
    char blank[2 + kProgressLineRoom];
    blank[0] = '\r';
    std::memset(blank + 1, ' ', width);
    blank[1 + width] = '\r';
    WriteToTerminal(blank, width + 2);
    gShownWidth.store(0, std::memory_order_relaxed);
    platform::NoteShownLine(0);
  }
  gDrawing.store(false, std::memory_order_release);
}
