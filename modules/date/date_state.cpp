// DATE's run state, one for the module's run.
#include "modules/date/date.h"

namespace date {

State dt;

}  // namespace date
