// A Windows helper for the tests that need system programs of the build's
// own bitness. Wine's `wine` command starts the programs of system32 in
// their 32-bit form, so the tests start them from this program instead,
// which is built for the same target as the library.
//
//   automation_host_helper register   SYSTEM_DIR LIBRARY
//       regsvr32 /s LIBRARY, then checks the ten registry values under
//       HKEY_LOCAL_MACHINE and that HKEY_CURRENT_USER holds none of them.
//   automation_host_helper unregister SYSTEM_DIR LIBRARY
//       regsvr32 /u /s LIBRARY twice (the second time with nothing left to
//       remove), checking each time that it succeeds and that neither root
//       holds the class any more.
//   automation_host_helper run [--set NAME=VALUE]... PROGRAM [ARGUMENTS...]
//       runs PROGRAM with the arguments and exits with its status; each
//       --set puts NAME=VALUE into the environment PROGRAM inherits. (Under
//       Wine a variable exported by the Unix shell does not reach a program
//       when the registry's machine or user environment holds the same name:
//       Wine builds the first Windows process's environment from the Unix one
//       and then writes the registry's variables over it. A variable set by
//       a Windows parent is inherited unchanged, as on Windows.)
//
// Exit status 0 when every check holds, 1 otherwise (with one line per
// difference on standard error), 2 for a usage error.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "component/tests/registry_expectations.h"

namespace {

using orzu::test::class_trees_present;
using orzu::test::registration_differences;

// Quotes one argument for CommandLineToArgvW-style parsing.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// The exit status of the program, or -1 when it cannot be started.
long run(const std::vector<std::wstring>& command) {
  std::wstring line;
  for (const std::wstring& part : command) line += (line.empty() ? L"" : L" ") + quoted(part);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(command[0].c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start %ls: error %lu\n", command[0].c_str(), GetLastError());
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(status);
}

bool report(const char* what, const std::vector<std::string>& differences) {
  for (const std::string& difference : differences) {
    std::fprintf(stderr, "%s: %s\n", what, difference.c_str());
  }
  return differences.empty();
}

bool regsvr32(const std::wstring& system_dir, const std::wstring& library, bool unregister) {
  std::vector<std::wstring> command{system_dir + L"\\regsvr32.exe"};
  if (unregister) command.push_back(L"/u");
  command.push_back(L"/s");
  command.push_back(library);
  const long status = run(command);
  if (status == 0) return true;
  std::fprintf(stderr, "regsvr32%s exited with %ld\n", unregister ? " /u" : "", status);
  return false;
}

int register_and_check(const std::wstring& system_dir, const std::wstring& library) {
  bool ok = regsvr32(system_dir, library, false);
  ok = report("HKEY_LOCAL_MACHINE", registration_differences(HKEY_LOCAL_MACHINE, library)) && ok;
  ok = report("HKEY_CURRENT_USER holds", class_trees_present(HKEY_CURRENT_USER)) && ok;
  return ok ? 0 : 1;
}

int unregister_and_check(const std::wstring& system_dir, const std::wstring& library) {
  bool ok = true;
  for (int round = 0; round < 2; ++round) {
    ok = regsvr32(system_dir, library, true) && ok;
    ok = report("HKEY_LOCAL_MACHINE holds", class_trees_present(HKEY_LOCAL_MACHINE)) && ok;
    ok = report("HKEY_CURRENT_USER holds", class_trees_present(HKEY_CURRENT_USER)) && ok;
  }
  return ok ? 0 : 1;
}

// NAME=VALUE into this process's environment, which the programs it starts
// inherit.
bool set_variable(const std::wstring& assignment) {
  const std::size_t equals = assignment.find(L'=');
  if (equals == 0 || equals == std::wstring::npos) {
    std::fprintf(stderr, "--set needs NAME=VALUE, not %ls\n", assignment.c_str());
    return false;
  }
  const std::wstring name = assignment.substr(0, equals);
  const std::wstring value = assignment.substr(equals + 1);
  if (!SetEnvironmentVariableW(name.c_str(), value.c_str())) {
    std::fprintf(stderr, "cannot set %ls: error %lu\n", name.c_str(), GetLastError());
    return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: automation_host_helper register|unregister SYSTEM_DIR LIBRARY\n"
               "       automation_host_helper run [--set NAME=VALUE]... PROGRAM [ARGUMENTS...]\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> arguments(argv + 1, argv + argc);
  if (arguments.size() == 3 && arguments[0] == L"register") {
    return register_and_check(arguments[1], arguments[2]);
  }
  if (arguments.size() == 3 && arguments[0] == L"unregister") {
    return unregister_and_check(arguments[1], arguments[2]);
  }
  if (arguments.size() >= 2 && arguments[0] == L"run") {
    auto program = arguments.begin() + 1;
    for (; program + 2 < arguments.end() && *program == L"--set"; program += 2) {
      if (!set_variable(program[1])) return 2;
    }
    if (program == arguments.end() || *program == L"--set") return usage();
    const long status = run({program, arguments.end()});
    return status < 0 ? 1 : static_cast<int>(status);
  }
  return usage();
}
