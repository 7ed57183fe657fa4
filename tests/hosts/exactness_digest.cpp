// Prints digests of many results of the public headers' inline helpers and of the library's
// geometry, for values only known at run time. Built by hosts with different compilers and
// floating-point flags, every build must print the same lines: the helpers' bits must not depend
// on how the host compiles them. NaNs count as one value, whatever their sign and payload. The
// rotated corners use the platform's std::cos and std::sin, so only builds for one platform
// (one C library) compare them.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "orvo_ui_draw.hpp"
#include "orvo_ui_transform.hpp"

namespace {

using namespace orvo_ui;

/// FNV-1a over the bit patterns of the results.
struct Digest {
    std::uint64_t state = 0xcbf29ce484222325u;
    std::uint64_t count = 0;

    void addBits(std::uint64_t bits) noexcept {
        for (int byte = 0; byte < 8; ++byte) {
            state = (state ^ ((bits >> (8 * byte)) & 0xffu)) * 0x100000001b3u;
        }
        ++count;
    }
    void add(double value) noexcept {
        addBits(std::isnan(value) ? 0x7ff8000000000000u : std::bit_cast<std::uint64_t>(value));
    }
    void add(float value) noexcept {
        addBits(std::isnan(value) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(value));
    }
    void add(Vec2 v) noexcept {
        add(v.x);
        add(v.y);
    }
    void add(Rect r) noexcept {
        add(r.left);
        add(r.top);
        add(r.right);
        add(r.bottom);
    }
    void add(const RectPoints& points) noexcept {
        add(points.top_left);
        add(points.top_right);
        add(points.bottom_left);
        add(points.bottom_right);
    }
    void add(Color c) noexcept {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void print(const char* name) const {
        std::printf("%-8s %016llx over %llu values\n", name, static_cast<unsigned long long>(state),
                    static_cast<unsigned long long>(count));
    }
};

/// A fixed pseudo-random sequence, so that nothing is known at compile time.
struct Values {
    std::uint64_t state;

    std::uint64_t next() noexcept {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 11;
    }
    /// Mostly ordinary magnitudes, with zeros, tiny, huge and non-finite values mixed in.
    double number() noexcept {
        static constexpr std::array<double, 8> specials = {0.0,       -0.0, 1e-310,   -1e300,
                                                           1.0 / 3.0, 0.1,  INFINITY, NAN};
        const std::uint64_t pick = next();
        if (pick % 16 == 0) {
            return specials[(pick >> 4) % specials.size()];
        }
        return (static_cast<double>(next()) / 9007199254740992.0 - 0.5) *
               std::ldexp(1.0, static_cast<int>(pick % 40) - 20);
    }
};

}  // namespace

int main(int argc, char**) {
    Values values{0x5eed0000u + static_cast<std::uint64_t>(argc)};
    Digest helpers;
    Digest layout;
    Digest upright;  // corners at rotation 0: cosine 1 and sine 0 on every platform
    Digest rotated;  // corners at any rotation: the platform's std::cos and std::sin

    // The case the exactness promise was first broken on: 2^-54, each step rounded.
    volatile double t_first = 0.1;
    const double first = Vec2::lerp(Vec2::init(-0.3, 0.0), Vec2::init(2.7, 0.0), t_first).x;
    std::printf("lerp     %a\n", first);
    if (first != 0x1p-54) {
        std::fprintf(stderr, "exactness_digest: Vec2::lerp fused or reordered its steps\n");
        return 1;
    }

    for (int i = 0; i < 20000; ++i) {
        const Vec2 a = Vec2{values.number(), values.number()};
        const Vec2 b = Vec2{values.number(), values.number()};
        const double t = values.number();
        helpers.add(Vec2::lerp(a, b, t));
        const auto channel = [&values] { return static_cast<float>(values.number()); };
        const Color ca{channel(), channel(), channel(), channel()};
        const Color cb{channel(), channel(), channel(), channel()};
        helpers.add(Color::lerp(ca, cb, static_cast<float>(t)));
        const Rect r = Rect::fromSize(a.x, a.y, b.x, b.y);
        helpers.add(r);
        helpers.add(r.width());
        helpers.add(r.height());
        const Offsets o = Offsets::fromSize(b.x, b.y);
        helpers.add(o.left);
        helpers.add(o.top);
        helpers.add(o.right);
        helpers.add(o.bottom);
        helpers.add(roundToPixel(a.x, b.y));

        const UiTransform2d transform{
            .anchors = Anchors{values.number(), values.number(), values.number(), values.number()},
            .offsets = o,
            .pivot = Pivot{values.number(), values.number()},
            .rotation = values.number(),
            .scale = Vec2{values.number(), values.number()},
            .scale_to_device = ScaleToDeviceMode::none,
        };
        layout.add(transform.computeLocalRect(r));
        UiTransform2d upright_transform = transform;
        upright_transform.rotation = 0.0;
        upright.add(upright_transform.computeTransformedPoints(r));
        rotated.add(transform.computeTransformedPoints(r));
    }
    helpers.print("helpers");
    layout.print("layout");
    upright.print("upright");
    rotated.print("rotated");
    return 0;
}
