#!/usr/bin/env bash
# Keeps the engine's headers platform-neutral. Refuses (exit 1, one
# "file:line: reason" a finding) any header under Runtime/ outside a Posix
# folder that
#   - includes a POSIX, Linux or other operating-system header (the set
#     below; the C and C++ standard headers and libraries' own headers are
#     allowed),
#   - includes a header of a Posix folder, which would hand the platform
#     headers on to everybody who includes it,
#   - includes a header of PlatformDependent/, or
#   - calls a POSIX-only function that a standard header declares on this
#     system anyway (clock_gettime from <ctime>, for instance) in an inline
#     body.
# Source files (.cpp) may include what they implement against; platform
# code proper lives in PlatformDependent/ and in Posix folders.
#
# It also keeps one idiom for atomics: no file under Runtime/, External/,
# PlatformDependent/ or bench/ other than Runtime/Threads/ExtendedAtomicOps.h
# and the double-word swap (Runtime/Threads/DoubleWordCompareExchange.h) may
# use the compiler's __atomic_ or __sync_ builtins or std::atomic (<atomic>);
# everything else calls the Kavex:: family that those two headers define.
# The one exception is the pool allocator (External/TLSF/TLSF.cpp): its layer
# lies below the one that holds those headers, so it cannot include them,
# and it keeps to relaxed loads and stores of its blocks' size words.
#
# Usage: Tools/check-platform-headers.sh [repository root]
# To see it refuse, plant an include and run it, e.g.:
#   echo '#include <unistd.h>' >> Runtime/Threads/Mutex.h
#   Tools/check-platform-headers.sh   # prints Runtime/Threads/Mutex.h:<n>, exit 1
#   git checkout Runtime/Threads/Mutex.h
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

# Headers of the operating systems, as include paths. A trailing "/" names
# a whole folder of them.
forbidden_headers=(
  # POSIX (beyond the C standard)
  aio.h arpa/ cpio.h dirent.h dlfcn.h fcntl.h fmtmsg.h fnmatch.h ftw.h glob.h
  grp.h iconv.h langinfo.h libgen.h monetary.h mqueue.h ndbm.h net/ netdb.h
  netinet/ nl_types.h poll.h pthread.h pwd.h regex.h sched.h search.h
  semaphore.h signal.h spawn.h strings.h stropts.h sys/ syslog.h tar.h
  termios.h trace.h ulimit.h unistd.h utime.h utmpx.h wordexp.h
  # Linux and the GNU C library
  linux/ asm/ asm-generic/ bits/ gnu/ alloca.h byteswap.h endian.h error.h
  execinfo.h features.h ifaddrs.h link.h malloc.h mntent.h netpacket/ pty.h
  ucontext.h utmp.h elf.h libudev.h libevdev/
  # The Linux desktop
  X11/ xcb/ xkbcommon/ EGL/ GL/glx.h alsa/ pulse/
  # Other operating systems
  windows.h mach/ CoreFoundation/ Carbon/ AppKit/ IOKit/
)

# Functions that only POSIX or Linux define, even where a standard header
# declares them.
forbidden_calls='clock_gettime|clock_getres|nanosleep|usleep|sleep|gettid|getpid|sysconf|sched_yield|sched_getaffinity|mmap|munmap|mprotect|dlopen|dlsym|backtrace|pthread_[a-z_]+|sem_[a-z_]+|fork|pipe|waitpid|getenv_r|posix_[a-z_]+'

pattern=""
for header in "${forbidden_headers[@]}"; do
  escaped="${header//./\\.}"
  if [[ "$header" == */ ]]; then
    pattern+="${pattern:+|}${escaped}.*"
  else
    pattern+="${pattern:+|}${escaped}"
  fi
done

mapfile -t headers < <(find Runtime -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' -o -name '*.inl' -o -name '*.inc' \) \
  -not -path '*/Posix/*' | LC_ALL=C sort)

status=0
if [ "${#headers[@]}" -gt 0 ]; then
  # One pass over every header; comments are dropped before matching.
  findings="$(awk -v headers="^(${pattern})$" -v calls="(^|[^A-Za-z0-9_.>:])(${forbidden_calls})[ \t]*\\(" '
    FNR == 1 { inComment = 0 }
    {
      line = $0
      if (inComment) {
        if (index(line, "*/") == 0) next
        line = substr(line, index(line, "*/") + 2)
        inComment = 0
      }
      while (match(line, /\/\*/)) {
        rest = substr(line, RSTART + 2)
        if (index(rest, "*/") == 0) { line = substr(line, 1, RSTART - 1); inComment = 1; break }
        line = substr(line, 1, RSTART - 1) " " substr(rest, index(rest, "*/") + 2)
      }
      sub(/\/\/.*/, "", line)
      if (match(line, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/)) {
        name = line
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", name)
        sub(/[>"].*/, "", name)
        # libstdc++ keeps its own parts under bits/ too; those named stl_*
        # are the C++ library (the C library has none), not the platform.
        if (name ~ headers && name !~ /^bits\/stl_/)
          printf "%s:%d: includes the platform header <%s>\n", FILENAME, FNR, name
        else if (name ~ /^PlatformDependent\//)
          printf "%s:%d: includes \"%s\"; Runtime headers include only neutral headers\n", FILENAME, FNR, name
        else if (name ~ /(^|\/)Posix\//)
          printf "%s:%d: includes \"%s\", which hands its platform headers on\n", FILENAME, FNR, name
        next
      }
      if (match(line, calls)) {
        call = substr(line, RSTART, RLENGTH)
        sub(/^[^A-Za-z_]/, "", call)
        sub(/[ \t]*\($/, "", call)
        printf "%s:%d: calls the platform function %s\n", FILENAME, FNR, call
      }
    }' "${headers[@]}")"
  if [ -n "$findings" ]; then
    echo "$findings"
    status=1
  fi
fi

if [ "$status" -ne 0 ]; then
  echo "check-platform-headers: Runtime headers must be platform-neutral; move the platform part into a .cpp," \
    "a Posix folder or PlatformDependent/" >&2
fi

# One idiom for atomics. A match after "//" on its line is a comment.
atomic_files=(Runtime/Threads/ExtendedAtomicOps.h Runtime/Threads/DoubleWordCompareExchange.h External/TLSF/TLSF.cpp)
mapfile -t sources < <(find Runtime External PlatformDependent bench -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.inc' -o -name '*.cpp' -o -name '*.cc' \) \
  2>/dev/null | grep -vxF "${atomic_files[@]/#/-e}" | LC_ALL=C sort)
if [ "${#sources[@]}" -gt 0 ]; then
  atomic_findings="$(grep -nE '__atomic_|__ATOMIC_|__sync_|std::atomic|#[ \t]*include[ \t]*<atomic>' "${sources[@]}" |
    grep -vE '^[^:]+:[0-9]+:[^"]*//.*(__atomic_|__ATOMIC_|__sync_|std::atomic|<atomic>)' |
    sed -E 's/^([^:]+:[0-9]+):.*/\1: uses a compiler atomic builtin or std::atomic; call the Kavex:: atomics of Runtime\/Threads\/ExtendedAtomicOps.h/' || true)"
  if [ -n "$atomic_findings" ]; then
    echo "$atomic_findings"
    echo "check-platform-headers: atomics go through Runtime/Threads/ExtendedAtomicOps.h only" >&2
    status=1
  fi
fi
exit $status
