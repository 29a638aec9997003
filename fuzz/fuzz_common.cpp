/*
 * Gives each fuzz process one scratch folder, writes input bytes into files there, and makes
 * message boxes answer without a user. folder() creates the folder on its first call, write()
 * builds its paths from it, and the folder is removed when the process exits.
 */
#include "fuzz_common.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/msgbox.h"

namespace fuzz {

const std::string& folder() {
  static std::string dir;
  if (dir.empty()) {
    // /dev/shm is used when it exists, else /tmp; mkdtemp fills in the X's and the process aborts
    // if it cannot.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl + "/";
    std::atexit([] { std::filesystem::remove_all(dir); });
  }
  return dir;
}

std::string write(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = folder() + name;
  // O_TRUNC keeps no tail of a longer input written under the same name before.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  // ::write may take fewer bytes than asked, so the loop resumes where it stopped; a zero or
  // failed write aborts.
  for (size_t done = 0; done < size;) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  ::close(fd);
  return path;
}

void quiet_boxes() {
  platform::set_message_box_handler([](const std::string&, const std::string&, platform::MsgButtons buttons,
                                       platform::MsgIcon) {
    return buttons == platform::MsgButtons::Ok ? platform::MsgResult::Ok
           : buttons == platform::MsgButtons::YesNo ? platform::MsgResult::No
                                                    : platform::MsgResult::Cancel;
  });
}

}  // namespace fuzz
