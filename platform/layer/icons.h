// Icons loaded from a module's icon groups. An icon handle names the image
// of the requested size; the other images of its group come along so that a
// window can offer every size to the system. Loaded icons are shared: the
// same group loaded twice gives the same handle, and the program never
// frees them. Icons are read from the module's resources (the one way
// between the two); when those are replaced, the icons loaded from the old
// ones are forgotten.
#ifndef LAYER_ICONS_H
#define LAYER_ICONS_H

#include "layer/types.h"
#include "res/icon_group.h"

#include <vector>

namespace layer {

struct Icon {
  res::IconImage image;                   // the chosen size
  std::vector<res::IconImage> all_sizes;  // every image of the group
};

// The icon behind a handle, or nullptr.
const Icon* icon(HICON h);

inline constexpr int kStandardIconSize = 32;

}  // namespace layer

#endif
