#include "EngineProcess.h"
#include "WideText_windows.h"

#include <windows.h>

#include <system_error>

namespace platform {

namespace {

std::string SystemText(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

// One argument as the C runtime's command-line parser reads it back:
// quotes around it when it has a space, tab or quote (or is empty), a quote
// inside escaped, and backslashes doubled only where a quote follows them.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
  line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// A handle closed when its owner goes; Release hands it on.
class OwnedHandle {
public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : FHandle(handle) {}
  ~OwnedHandle() {
    if (FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE Get() const { return FHandle; }
  HANDLE* Out() { return &FHandle; }
  HANDLE Release() {
    const HANDLE handle = FHandle;
    FHandle = nullptr;
    return handle;
  }

private:
  HANDLE FHandle = nullptr;
};

class AttributeList {
public:
  explicit AttributeList(DWORD count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    FBytes.resize(size);
    FList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(FBytes.data());
    if (!InitializeProcThreadAttributeList(FList, count, 0, &size)) FList = nullptr;
  }
  ~AttributeList() {
    if (FList != nullptr) DeleteProcThreadAttributeList(FList);
  }
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return FList; }

private:
  std::vector<char> FBytes;
  LPPROC_THREAD_ATTRIBUTE_LIST FList = nullptr;
};

}  // namespace

struct ChildProcess::System {
  HANDLE process = nullptr;
  HANDLE job = nullptr;  // its last handle closing kills the child
};

long ChildProcess::ProcessId() const noexcept { return static_cast<long>(GetProcessId(FSystem->process)); }

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::size_t memoryLimit, std::string& error) {
  const auto fail = [&error](DWORD code) {
    error = SystemText(code);
    return nullptr;
  };
  // Neither end is inheritable when made; the child's two become so just
  // for the start, and the attribute list below passes only them.
  OwnedHandle toChild, fromWindow, toWindow, fromChild;
  if (!CreatePipe(fromWindow.Out(), toChild.Out(), nullptr, 0) ||
      !CreatePipe(fromChild.Out(), toWindow.Out(), nullptr, 0))
    return fail(GetLastError());
  HANDLE inherited[2] = {fromWindow.Get(), toWindow.Get()};
  for (HANDLE handle : inherited)
    if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return fail(GetLastError());

  const std::wstring path = Wide(program);
  if (path.empty()) return fail(ERROR_INVALID_NAME);
  // The program's name as the first word is read up to the next quote, with
  // no escapes (a path has no quote in it).
  std::wstring line = L"\"" + path + L"\"";
  for (const std::string& argument : arguments) AppendArgument(line, Wide(argument));
  line += L" --channel=" + std::to_wstring(reinterpret_cast<std::uintptr_t>(inherited[0])) + L"," +
          std::to_wstring(reinterpret_cast<std::uintptr_t>(inherited[1]));

  AttributeList attributes(1);
  if (attributes.Get() == nullptr ||
      !UpdateProcThreadAttribute(attributes.Get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                 nullptr, nullptr))
    return fail(GetLastError());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes.Get();

  OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
  if (job.Get() == nullptr) return fail(GetLastError());
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // A crash ends the child at once instead of showing the system's dialog.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (memoryLimit != 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = memoryLimit;
  }
  if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return fail(GetLastError());

  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so that no code of it runs outside;
  // no console window for a console program started from the window.
  if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &startup.StartupInfo, &started))
    return fail(GetLastError());
  OwnedHandle process(started.hProcess), thread(started.hThread);
  if (!AssignProcessToJobObject(job.Get(), process.Get()) || ResumeThread(thread.Get()) == static_cast<DWORD>(-1)) {
    const DWORD code = GetLastError();
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), INFINITE);
    return fail(code);
  }

  std::unique_ptr<ChildProcess> child(new ChildProcess);
  child->FSystem = std::make_unique<System>();
  child->FSystem->process = process.Release();
  child->FSystem->job = job.Release();
  child->FChannel = std::make_unique<EngineChannel>(reinterpret_cast<NativeHandle>(fromChild.Release()),
                                                    reinterpret_cast<NativeHandle>(toChild.Release()),
                                                    reinterpret_cast<NativeHandle>(child->FSystem->process));
  // The child's ends close here with their owners: the child has its copies.
  return child;
}

ChildProcess::~ChildProcess() {
  Kill();
  WaitForSingleObject(FSystem->process, INFINITE);
  // The channel duplicates from the process handle: it goes first.
  FChannel.reset();
  CloseHandle(FSystem->process);
  CloseHandle(FSystem->job);
}

void ChildProcess::Kill() noexcept { TerminateProcess(FSystem->process, 1); }

bool ChildProcess::WaitForExit(int ms) noexcept {
  return WaitForSingleObject(FSystem->process, static_cast<DWORD>(ms < 0 ? 0 : ms)) == WAIT_OBJECT_0;
}

void ChildProcess::TieToParent() noexcept {
  // Nothing to do: the job the window put it in kills it with the window.
}

}  // namespace platform
