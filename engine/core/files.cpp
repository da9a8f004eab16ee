/*
 * Reads whole files under a size cap and replaces files by writing a temporary one beside the
 * target and renaming it. A NewFile goes through open(), any number of write() calls and then
 * commit(); the first failed write is remembered and makes commit() fail. Whatever ends the
 * sequence early, discard() closes and removes the temporary file, and the destructor calls it
 * too. Reasons for failure travel through an optional string.
 */
#include "engine/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

namespace engine::files {
namespace {

void say(std::string* why, const std::string& text) {
  if (why) *why = text;
}

std::string randomSuffix() {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device device;
  std::string out;
  for (int i = 0; i < 12; ++i) out += digits[device() % 36];
  return out;
}

}  // namespace

std::optional<std::string> readRegular(const std::filesystem::path& path, size_t maxBytes,
                                       std::string* why, Links links) {
  say(why, "");
  // O_NONBLOCK: opening a pipe with no writer must not wait; a link is refused, not followed.
  const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
  // The checks below use fstat on this descriptor, not the path, so they describe the very file
  // that is read even if the name is changed meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | noFollow | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A missing file leaves the reason empty, which lets callers tell it from a refusal.
    if (errno == ELOOP)
      say(why, links == Links::Refuse ? "it is a link" : "too many links");
    else if (errno != ENOENT)
      say(why, std::strerror(errno));
    return std::nullopt;
  }
  struct stat info {};
  std::string refused;
  if (::fstat(fd, &info) != 0)
    refused = std::strerror(errno);
  else if (S_ISDIR(info.st_mode))
    refused = "it is a folder";
  else if (!S_ISREG(info.st_mode))
    refused = "it is not a regular file";
  else if (uint64_t(info.st_size) > maxBytes)
    refused = "it is larger than " + std::to_string(maxBytes) + " bytes";
  std::string bytes;
  if (refused.empty()) {
    // Reads until the end, but never more than one byte past the cap: a file that grows while
    // it is read (or a size the system does not know) is refused, not chased.
    const size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    // One byte more than the reported size lets an unchanged file finish without growing the
    // buffer: 100 bytes get 101, and the spare byte gives the last read room to return 0.
    bytes.resize(std::min<size_t>(size_t(info.st_size), maxBytes) + 1);
    size_t done = 0;
    for (;;) {
      if (done == bytes.size()) {
        // A full buffer at the limit means more than maxBytes arrived, which the check after the
        // loop refuses. Until then it doubles: a reported size of 0 with a cap of 1000 goes 1, 2,
        // 4 and so on up to 1001.
        if (bytes.size() >= limit) break;
        bytes.resize(std::min(limit, bytes.size() * 2));
      }
      ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        refused = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      done += size_t(n);
    }
    if (refused.empty() && done > maxBytes)
      refused = "it is larger than " + std::to_string(maxBytes) + " bytes";
    bytes.resize(done);
  }
  ::close(fd);
  if (!refused.empty()) {
    say(why, refused);
    return std::nullopt;
  }
  return bytes;
}

NewFile::~NewFile() {
  discard();
}

bool NewFile::open(const std::filesystem::path& target, std::string* why) {
  discard();
  target_ = target;
  failed_ = false;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // Only a name that is already taken is worth another try; any other error would come back the
  // same.
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary_ = folder / ("." + target.filename().string() + ".new-" + randomSuffix());
    // Exclusive: never an existing file, never through a link planted at the name.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
  }
  say(why, "cannot create a file in " + folder.string() + " (" + std::strerror(errno) + ")");
  temporary_.clear();
  return false;
}

// The system may take fewer bytes than asked, so it goes on from where the last call stopped. An
// interrupted call is simply repeated.
bool NewFile::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      error_ = n < 0 ? std::strerror(errno) : "nothing written";
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool NewFile::commit(std::string* why) {
  if (fd_ < 0) {
    say(why, "no file open");
    return false;
  }
  // Synced before the rename, so the target's name does not come to stand for data that has not
  // reached the disk.
  if (!failed_ && ::fsync(fd_) != 0) {
    failed_ = true;
    error_ = std::strerror(errno);
  }
  // Closes even after a failure, but keeps the first error as the reason.
  if (::close(fd_) != 0 && !failed_) {
    failed_ = true;
    error_ = std::strerror(errno);
  }
  fd_ = -1;
  if (!failed_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    failed_ = true;
    error_ = std::strerror(errno);
  }
  if (failed_) {
    say(why, error_);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  // With no name and no descriptor left, the destructor's discard() has nothing to remove.
  temporary_.clear();
  return true;
}

void NewFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool writeReplacing(const std::filesystem::path& target, std::string_view bytes, std::string* why) {
  NewFile file;
  if (!file.open(target, why)) return false;
  // The result can be ignored, because commit() reports a failed write and removes the temporary
  // file.
  file.write(bytes);
  return file.commit(why);
}

}  // namespace engine::files
