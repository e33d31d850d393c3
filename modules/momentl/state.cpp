#include "modules/momentl/state.h"

namespace momentl {

MOMENTL_STATE mo;

}  // namespace momentl
