// Child processes with both output pipes read on threads of their own, so that neither fills up
// while the other is read.
#include "childProcess.h"

#include <algorithm>
#include <thread>

#include "err/tStatus.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxidrivertools/winlap/kqWindows.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

void drain(HANDLE pipe, std::string& into) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
  CloseHandle(pipe);
}

bool makePipe(HANDLE& read, HANDLE& write) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&read, &write, &inherit, 0)) return false;
  return SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace

tChildRun runChild(const std::string& program, const std::vector<std::string>& arguments) {
  tChildRun run;
  std::string commandLine = quoted(program);
  for (const std::string& argument : arguments) commandLine += " " + quoted(argument);

  HANDLE outRead, outWrite, errRead, errWrite;
  if (!makePipe(outRead, outWrite)) return run;
  if (!makePipe(errRead, errWrite)) {
    CloseHandle(outRead);
    CloseHandle(outWrite);
    return run;
  }
  // UTF-8 in, UTF-16 to the child, so that arguments in any language arrive as they are.
  std::u16string wideCommandLine;
  tStatus status;
  ToWide(commandLine.c_str(), wideCommandLine, kTextUtf8, status);
  if (status.isError()) return run;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(&wideCommandLine[0]), nullptr, nullptr,
                                      TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  std::thread errThread(drain, errRead, std::ref(run.m_Err));
  drain(outRead, run.m_Out);
  errThread.join();
  if (!started) return run;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  run.m_ExitCode = static_cast<int>(code);
  // The C runtime writes text-mode line ends; the tests compare lines.
  for (std::string* text : {&run.m_Out, &run.m_Err}) text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
