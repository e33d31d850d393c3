// The writer's place from when only tests used it, for code that still
// includes it from here.
#pragma once

#include "data/writer/data_file_writer.h"
