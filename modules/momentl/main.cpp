// MOMENTL: basic statistics of the active variables of a data set.
#include "modules/momentl/momentl.h"

int main(int argc, char** argv) { return momentl::momentl_main(argc, argv); }
