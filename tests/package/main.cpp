// Links against orvo_ui and checks one layout result, in a build without exceptions.
#include <cstdio>

#include "orvo_ui_transform.hpp"

int main() {
    const orvo_ui::UiTransform2d transform = orvo_ui::UiTransform2d::init(
        orvo_ui::Anchors::center(), orvo_ui::Offsets::fromSize(100.0, 50.0));
    const orvo_ui::Rect rect = transform.computeLocalRect(orvo_ui::Rect::init(0, 0, 800, 600));
    if (rect.left != 350.0 || rect.top != 275.0 || rect.right != 450.0 || rect.bottom != 325.0) {
        std::fprintf(stderr, "consumer: unexpected local rectangle\n");
        return 1;
    }
    std::puts("consumer: orvo_ui links and lays out");
    return 0;
}
