// A stand-in for a program the bot starts (the browser it opens on exit).
// Each run appends one line to the file named by YF_RECORD_ARGUMENTS_TO: its
// arguments, separated by tabs.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* path = std::getenv("YF_RECORD_ARGUMENTS_TO");
  if (path == nullptr) return 2;
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) return 2;
  for (int i = 1; i < argc; ++i) std::fprintf(file, "%s%s", i > 1 ? "\t" : "", argv[i]);
  std::fputc('\n', file);
  return std::fclose(file) == 0 ? 0 : 2;
}
