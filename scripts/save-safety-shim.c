/* Preloaded into the games by scripts/save-safety: counts the calls that make a
 * save (write to a regular file, fsync, rename, unlink) and can end the program
 * with SIGKILL just before the Nth one. Logs, one line per event, to
 * $SAVE_SAFETY_LOG:
 *   A path          a save begins: a temporary "NAME.tmp-PID" is created
 *   C n OP          call n is about to run (n counts from 1)
 *   R path copy     a rename completed: path now holds what copy holds
 *   U path          an unlink completed
 *   E OP errno      a call failed
 * Environment: SAVE_SAFETY_LOG (required to do anything), SAVE_SAFETY_KILL_AT (n),
 * SAVE_SAFETY_COPIES (folder for the copies of renamed files), SAVE_SAFETY_TEAR (the
 * script's self-check: every file renamed into place is cut to half its size first,
 * as a writer that writes in place would leave it when killed). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/resource.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static long counter = 0;

/* The log and the copies are the shim's own: a file-size limit set on the program
 * (a full disk) must not cut them, so the soft limit is lifted while they are written. */
static struct rlimit lift(void) {
  struct rlimit old, up;
  getrlimit(RLIMIT_FSIZE, &old);
  up = old;
  up.rlim_cur = old.rlim_max;
  setrlimit(RLIMIT_FSIZE, &up);
  return old;
}

static void logline(const char* text) {
  const char* path = getenv("SAVE_SAFETY_LOG");
  if (!path) return;
  struct rlimit old = lift();
  int fd = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    syscall(SYS_write, fd, text, strlen(text));
    syscall(SYS_close, fd);
  }
  setrlimit(RLIMIT_FSIZE, &old);
}

/* Counts a call; ends the program when it is the one to kill at. */
static void point(const char* op) {
  if (!getenv("SAVE_SAFETY_LOG")) return;
  char line[64];
  ++counter;
  snprintf(line, sizeof line, "C %ld %s\n", counter, op);
  logline(line);
  const char* at = getenv("SAVE_SAFETY_KILL_AT");
  if (at && atol(at) == counter) syscall(SYS_kill, getpid(), SIGKILL);
}

static void failed(const char* op, int e) {
  char line[64];
  snprintf(line, sizeof line, "E %s %d\n", op, e);
  logline(line);
}

static int regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

static void absolute(const char* path, char* out) {
  if (path[0] == '/') {
    snprintf(out, PATH_MAX, "%s", path);
  } else {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    snprintf(out, PATH_MAX, "%s/%s", cwd, path);
  }
}

ssize_t write(int fd, const void* buf, size_t n) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  const int counted = fd > 2 && regular(fd);
  if (counted) point("write");
  ssize_t r = real(fd, buf, n);
  const int e = errno;
  if (counted && r < 0) failed("write", e);
  errno = e;
  return r;
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  point("fsync");
  int r = real(fd);
  const int e = errno;
  if (r != 0) failed("fsync", e);
  errno = e;
  return r;
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  point("rename");
  /* What `to` will hold, kept before the rename (the program cannot be killed between). */
  char copy[PATH_MAX] = "";
  const char* copies = getenv("SAVE_SAFETY_COPIES");
  if (copies && getenv("SAVE_SAFETY_LOG")) {
    struct rlimit old = lift();
    snprintf(copy, sizeof copy, "%s/%d-%ld", copies, getpid(), counter);
    int in = (int)syscall(SYS_openat, AT_FDCWD, from, O_RDONLY | O_CLOEXEC);
    int out = (int)syscall(SYS_openat, AT_FDCWD, copy, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    char b[65536];
    long got;
    if (in >= 0 && out >= 0)
      while ((got = syscall(SYS_read, in, b, sizeof b)) > 0) syscall(SYS_write, out, b, got);
    if (in >= 0) syscall(SYS_close, in);
    if (out >= 0) syscall(SYS_close, out);
    setrlimit(RLIMIT_FSIZE, &old);
  }
  if (getenv("SAVE_SAFETY_TEAR")) {
    struct stat st;
    if (stat(from, &st) == 0) truncate(from, st.st_size / 2);
  }
  int r = real(from, to);
  const int e = errno;
  if (r != 0) {
    failed("rename", e);
  } else if (getenv("SAVE_SAFETY_LOG")) {
    char full[PATH_MAX], line[2 * PATH_MAX + 8];
    absolute(to, full);
    snprintf(line, sizeof line, "R %s %s\n", full, copy);
    logline(line);
  }
  errno = e;
  return r;
}

int unlink(const char* path) {
  static int (*real)(const char*);
  if (!real) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
  point("unlink");
  int r = real(path);
  const int e = errno;
  if (r == 0 && getenv("SAVE_SAFETY_LOG")) {
    char full[PATH_MAX], line[PATH_MAX + 8];
    absolute(path, full);
    snprintf(line, sizeof line, "U %s\n", full);
    logline(line);
  }
  errno = e;
  return r;
}

/* Creating a temporary is where a save begins; a save that then fails anywhere must
 * be told to the player, which the script checks against these lines. */
static int opened(const char* path, int flags, int r) {
  if ((flags & O_CREAT) && strstr(path, ".tmp-") && getenv("SAVE_SAFETY_LOG")) {
    char full[PATH_MAX], line[PATH_MAX + 8];
    absolute(path, full);
    snprintf(line, sizeof line, "A %s\n", full);
    logline(line);
    if (r < 0) failed("open", errno);
  }
  return r;
}

int open(const char* path, int flags, ...) {
  static int (*real)(const char*, int, ...);
  if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  int r = real(path, flags, mode);
  const int e = errno;
  opened(path, flags, r);
  errno = e;
  return r;
}

int open64(const char* path, int flags, ...) {
  static int (*real)(const char*, int, ...);
  if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open64");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  int r = real(path, flags, mode);
  const int e = errno;
  opened(path, flags, r);
  errno = e;
  return r;
}
