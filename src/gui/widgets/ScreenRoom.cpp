/*
 * Subtracts a fixed frame allowance from the screen's free area: 1920 x 1040 leaves 1904 x 992.
 */
#include "ScreenRoom.h"

#include <QScreen>

#include <limits>

namespace {

constexpr QSize frameAllowance(16, 48);

} // namespace

QSize ScreenRoom(const QScreen *screen)
{
    if (!screen)
        return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    return screen->availableGeometry().size() - frameAllowance;
}
