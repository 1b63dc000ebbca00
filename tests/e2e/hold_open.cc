// Helper of the Windows end-to-end cases: holds a file open for writing, as a program
// still busy writing a nodelist would, until its standard input ends. It lets others
// read and write the file meanwhile, so only the reader's own sharing rule can refuse it.
// usage: hold_open FILE; prints "holding" once the file is open.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::puts("holding");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
