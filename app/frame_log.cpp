// The frame log (see frame_log.h).
#include "app/frame_log.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"

namespace playbox {

// Works out the start as an age: seconds since boot minus the start tick in seconds, taken off the
// steady clock's present reading. With 1000.50 s since boot, tick 100020 and 100 ticks a second,
// the process is 0.30 s old. Going through an age avoids mixing two clocks that need not share a
// zero point.
std::optional<std::chrono::steady_clock::time_point> processStart() {
  // Field 22 of /proc/self/stat is the start in clock ticks since boot; the command name
  // (field 2) is in parentheses and may hold spaces, so fields are counted after its ')'.
  std::ifstream f("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The search runs from the end because the command name may itself contain ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  std::string field;
  unsigned long long ticks = 0;
  // The first word after the name is field 3. A text that ends early leaves ticks at 0, which the
  // check below turns into nothing.
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) ticks = std::stoull(field);
  const long hz = sysconf(_SC_CLK_TCK);
  timespec boot{};
  if (ticks == 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  const double sinceBoot = double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9;
  const double age = sinceBoot - double(ticks) / double(hz);
  if (age < 0) return now;
  return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(age));
}

bool FrameLog::open(const std::filesystem::path& path, std::chrono::steady_clock::time_point zero) {
  close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return false;
  path_ = path;
  zero_ = zero;
  headerDone_ = failed_ = false;
  const long long zeroNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(zero.time_since_epoch()).count();
  if (std::fprintf(file_,
                   "# playbox frame log: times in ms from the process start\n"
                   "# process start: %lld ns on the monotonic clock\n",
                   zeroNs) < 0)
    failed_ = true;
  return true;
}

double FrameLog::ms(std::chrono::steady_clock::time_point t) const {
  return std::chrono::duration<double, std::milli>(t - zero_).count();
}

void FrameLog::write(const engine::platform::FrameTimes& t) {
  if (!file_) return;
  // The header waits for the first frame because it states when that frame was presented.
  if (!headerDone_) {
    if (std::fprintf(file_, "# first presented frame: %.3f ms\nframe start_ms work_ms present_ms\n",
                     ms(t.presented)) < 0)
      failed_ = true;
    headerDone_ = true;
  }
  const double work = std::chrono::duration<double, std::milli>(t.workDone - t.start).count();
  if (std::fprintf(file_, "%d %.3f %.3f %.3f\n", t.frame, ms(t.start), work, ms(t.presented)) < 0)
    failed_ = true;
}

bool FrameLog::close() {
  // With no file open this repeats the last result, so the destructor after an explicit close logs
  // nothing twice.
  if (!file_) return !failed_;
  // Buffered lines may reach the disk only here, so a full disk can first show in fclose.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_) engine::log("The frame log " + path_.string() + " could not be written in full");
  return !failed_;
}

}  // namespace playbox
