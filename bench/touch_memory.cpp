// Touches fresh memory with every processor this process may run on, and gives it back: run.sh
// runs it before every timed run. On a virtual machine the host may take back the memory that a
// program frees, and the next program to touch as much then waits while the host backs it again:
// a run that follows one that freed gigabytes (the GNU pipeline's sorts) would pay for that.
//
//   touch_memory BYTES
//
// BYTES is a plain number. Exits 1 when the memory cannot be had, 2 on a usage error.
#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;

unsigned CountProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long asked = argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || errno != 0) {
    std::fprintf(stderr, "usage: touch_memory BYTES\n");
    return 2;
  }
  const std::size_t size = static_cast<std::size_t>(asked) / kPage * kPage;
  if (size == 0) return 0;
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    std::fprintf(stderr, "touch_memory: %s\n", std::strerror(errno));
    return 1;
  }
  madvise(memory, size, MADV_HUGEPAGE);  // as linemate asks for its text and its entries
  char* const bytes = static_cast<char*>(memory);
  const unsigned threads = CountProcessors();
  std::vector<std::thread> touching;
  for (unsigned t = 0; t < threads; ++t) {
    touching.emplace_back([bytes, size, t, threads] {
      const std::size_t pages = size / kPage;
      for (std::size_t page = pages * t / threads; page < pages * (t + 1) / threads; ++page) {
        bytes[page * kPage] = 1;
      }
    });
  }
  for (std::thread& thread : touching) thread.join();
  munmap(memory, size);
  return 0;
}
