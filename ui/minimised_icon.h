// Where the minimised main window draws its icon: centred in the client area,
// the halves rounded up and the division truncating toward zero, so an icon
// larger than the area starts at a negative offset.
#pragma once

#include <windows.h>

namespace zelvor {

constexpr POINT MinimisedIconOrigin(int clientWidth, int clientHeight, int iconWidth,
                                    int iconHeight) {
    return POINT{(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

}  // namespace zelvor
