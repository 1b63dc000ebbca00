// Helper of the Windows end-to-end cases: holds a file open until its standard input
// ends, for writing as a program still busy writing a nodelist would, or with "read" for
// reading as a mailer reading its node file would. It lets others read and write the file
// meanwhile (not delete or rename it), so only the other side's own rules can refuse it.
// usage: hold_open FILE [read]; prints "holding" once the file is open.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  const bool reading = argc == 3 && std::strcmp(argv[2], "read") == 0;
  const HANDLE file = CreateFileA(argv[1], reading ? GENERIC_READ : GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::puts("holding");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
