// The frame log (see frame_log.h).
#include "app/frame_log.h"

#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"

namespace playbox {

// The kernel counts the start from boot, so this works out the age of the process on the boot
// clock and steps back by that age from the present steady time.
std::optional<std::chrono::steady_clock::time_point> processStart() {
  // Field 22 of /proc/self/stat is the start in clock ticks since boot; the command name
  // (field 2) is in parentheses and may hold spaces, so fields are counted after its ')'.
  std::ifstream f("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The search runs from the end because the name may itself hold a ')'. A file that cannot be
  // read leaves the text empty and is caught here too.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  std::string field;
  unsigned long long ticks = 0;
  // The first word after the ')' is field 3, hence the start value of i. A text that ends early
  // leaves ticks at 0, which is refused below.
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) ticks = std::stoull(field);
  const long hz = sysconf(_SC_CLK_TCK);
  timespec boot{};
  if (ticks == 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  const double sinceBoot = double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9;
  // With ticks 5000, 100 ticks a second and 50.3 s since boot, the age is 50.3 - 50 = 0.3 s.
  const double age = sinceBoot - double(ticks) / double(hz);
  if (age < 0) return now;
  return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(age));
}

bool FrameLog::open(const std::filesystem::path& path, std::chrono::steady_clock::time_point zero,
                    std::string* why) {
  close();
  if (!file_.open(path, why)) return false;
  path_ = path;
  zero_ = zero;
  // Reset before the first put, which may set failed_ again.
  headerDone_ = failed_ = false;
  const long long zeroNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(zero.time_since_epoch()).count();
  put("# playbox frame log: times in ms from the process start\n"
      "# process start: %lld ns on the monotonic clock\n",
      zeroNs);
  return true;
}

void FrameLog::put(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // A line of 256 characters or more is dropped whole, not cut, and marks the log failed. The mark
  // stays until the next open, so close can report it.
  if (n < 0 || size_t(n) >= sizeof line || !file_.write(std::string_view(line, size_t(n))))
    failed_ = true;
}

double FrameLog::ms(std::chrono::steady_clock::time_point t) const {
  return std::chrono::duration<double, std::milli>(t - zero_).count();
}

void FrameLog::write(const engine::platform::FrameTimes& t, const engine::render::FrameStats& d) {
  if (!file_.isOpen()) return;
  // This header waits for the first frame because it holds that frame's presented time; the same
  // frame then gets its own row below.
  if (!headerDone_) {
    put("# first presented frame: %.3f ms\nframe start_ms work_ms present_ms spin_ms draws "
        "programs textures blends buffers fragments first_use\n",
        ms(t.presented));
    headerDone_ = true;
  }
  const double work = std::chrono::duration<double, std::milli>(t.workDone - t.start).count();
  const double spun = std::chrono::duration<double, std::milli>(t.spun).count();
  put("%d %.3f %.3f %.3f %.3f %d %d %d %d %d %ld %d\n", t.frame, ms(t.start), work, ms(t.presented),
      spun, d.drawCalls, d.programChanges, d.textureChanges, d.blendChanges, d.bufferChanges,
      d.fragments, d.firstUseDraws);
}

bool FrameLog::close() {
  // With no file open nothing is committed or logged; the result still tells whether an earlier
  // write failed.
  if (!file_.isOpen()) return !failed_;
  std::string why;
  if (!file_.commit(&why)) failed_ = true;
  if (failed_)
    engine::log("The frame log " + path_.string() + " could not be written in full" +
                (why.empty() ? "" : " (" + why + ")"));
  return !failed_;
}

}  // namespace playbox
