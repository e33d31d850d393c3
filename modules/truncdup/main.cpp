// TRUNCDUP <file>,<new_file>,N: a copy of the first N bytes of a file.
#include "modules/truncdup/truncdup.h"

int main(int argc, char** argv) { return truncdup::truncdup_main(argc, argv); }
