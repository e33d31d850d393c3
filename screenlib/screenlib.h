// Everything of the screen, key and macro library.
#pragma once

#include "screenlib/alarm.h"
#include "screenlib/case_text.h"
#include "screenlib/error_wait.h"
#include "screenlib/kelmo.h"
#include "screenlib/keys.h"
#include "screenlib/line_argument.h"
#include "screenlib/status_line.h"
#include "screenlib/system_params.h"
#include "screenlib/timed_wait.h"
