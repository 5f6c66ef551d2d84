#include "CopyLock.h"

#include "Reason.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString SystemError(int code) { return ReasonOf(std::error_code(code, std::generic_category())); }

}  // namespace

CopyLock::CopyLock(const QString& folder) {
  // A file of its own in the folder, opened for writing: over NFS, which
  // school homes often are, an exclusive flock needs a file open for
  // writing, which a folder cannot be. Opened without O_CLOEXEC: the
  // descriptor, and with it the lock, goes on into the program that this
  // process becomes.
  const QByteArray name = QFile::encodeName(folder + QStringLiteral("/quorvel.lock"));
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0600);
  if (fd < 0) {
    FError = SystemError(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    ::close(fd);
    FState = code == EWOULDBLOCK ? State::InUse : State::Failed;
    FError = SystemError(code);
    return;
  }
  FHandle = fd;
  FState = State::Held;
}

CopyLock::~CopyLock() {
  if (FHandle >= 0) ::close(static_cast<int>(FHandle));
}

int CopyLock::Run(const QString& program, const QStringList& arguments, const QString& folder, QString& error) {
  if (::chdir(QFile::encodeName(folder).constData()) != 0) {
    error = SystemError(errno);
    return -1;
  }
  std::vector<QByteArray> bytes;
  bytes.reserve(static_cast<std::size_t>(arguments.size()) + 1);
  bytes.push_back(QFile::encodeName(program));
  for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  ::execv(argv.front(), argv.data());
  error = SystemError(errno);
  return -1;
}
