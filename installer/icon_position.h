// Where a minimised window draws its icon: centred in the client area, each
// half taken by a signed division that truncates toward zero.
#pragma once

struct IconPosition {
  int x;
  int y;
};

constexpr IconPosition CentredIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
  return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}
