// Test support for the Windows console: runs a program with the
// console's input in raw mode, as a program that leaves it so would, and
// says so when the program has ended and the mode is back as it was.
// Usage: console_mode PROGRAM
#include <cstdio>
#include <string>

#include <windows.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: console_mode PROGRAM\n", stderr);
        return 2;
    }
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) == 0) {
        std::fputs("console_mode: standard input is no console\n", stderr);
        return 2;
    }
    // Echo needs line input, so both go.
    if (SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) ==
        0) {
        std::fputs("console_mode: the console's mode cannot be set\n", stderr);
        return 2;
    }
    std::string command = argv[1];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    DWORD status = 2;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process) != 0) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    SetConsoleMode(input, mode);
    std::printf("console_mode: ended with status %lu\n", status);
    return static_cast<int>(status);
}
