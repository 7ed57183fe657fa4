// Key sequences for the draw queue's sort tests, and commands that carry their push index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "orvo_ui_draw.hpp"

namespace orvo_ui::testing_support {

enum class KeyFamily {
    random,    ///< uniform over the whole 32-bit range
    sorted,    ///< ascending with runs of equal keys
    reversed,  ///< descending with runs of equal keys (not reversible as a whole)
    strictly_descending,
    eight_layers,        ///< eight distinct keys in random order, as from eight layers
    extremes,            ///< INT32_MIN, INT32_MAX and the keys next to them
    nearly_sorted,       ///< ascending, then 0.5% of the records swapped at random, in pairs
    interleaved_halves,  ///< two ascending halves whose keys alternate: one long merge
};

inline std::string familyName(KeyFamily family) {
    switch (family) {
        case KeyFamily::random:
            return "random";
        case KeyFamily::sorted:
            return "sorted";
        case KeyFamily::reversed:
            return "reversed";
        case KeyFamily::strictly_descending:
            return "strictly_descending";
        case KeyFamily::eight_layers:
            return "eight_layers";
        case KeyFamily::extremes:
            return "extremes";
        case KeyFamily::nearly_sorted:
            return "nearly_sorted";
        case KeyFamily::interleaved_halves:
            return "interleaved_halves";
    }
    return "unknown";
}

inline std::vector<std::int32_t> makeKeys(KeyFamily family, std::size_t count,
                                          std::uint32_t seed = 1) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    std::mt19937 random(seed);
    std::vector<std::int32_t> keys(count);
    const auto index = [](std::size_t i) { return static_cast<std::int32_t>(i); };
    for (std::size_t i = 0; i < count; ++i) {
        switch (family) {
            case KeyFamily::random:
                keys[i] = static_cast<std::int32_t>(random());
                break;
            case KeyFamily::sorted:
                keys[i] = index(i / 3) - 1000;
                break;
            case KeyFamily::reversed:
                keys[i] = index((count - i) / 3) - 1000;
                break;
            case KeyFamily::strictly_descending:
                keys[i] = index(count - i) - 1000;
                break;
            case KeyFamily::eight_layers:
                keys[i] = static_cast<std::int32_t>(random() % 8);
                break;
            case KeyFamily::extremes: {
                constexpr std::int32_t choices[] = {lowest, lowest + 1, highest - 1, highest};
                keys[i] = choices[random() % 4];
                break;
            }
            case KeyFamily::nearly_sorted:
                keys[i] = index(i);
                break;
            case KeyFamily::interleaved_halves:
                keys[i] = i < count / 2 ? index(2 * i) : index(2 * (i - count / 2) + 1);
                break;
        }
    }
    if (family == KeyFamily::nearly_sorted && count >= 2) {
        for (std::size_t swaps = (count + 399) / 400; swaps > 0; --swaps) {
            std::swap(keys[random() % count], keys[random() % count]);
        }
    }
    return keys;
}

/// Commands with the given draw orders; each carries its push index in several fields spread
/// over the record, so a record moved incompletely or duplicated shows.
inline std::vector<DrawCommand> makeCommands(const std::vector<std::int32_t>& keys) {
    std::vector<DrawCommand> commands;
    commands.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const double at = static_cast<double>(i);
        DrawCommand command = DrawCommand::drawQuad(
            Vec2::init(at, -at), Vec2::init(1, 1), Color::white(), static_cast<std::uint32_t>(i),
            Vec2::zero(), Vec2::init(1, 1), keys[i], static_cast<BlendMode>(i % 4));
        command.text_len = i;
        command.slice_bottom = at;
        commands.push_back(command);
    }
    return commands;
}

/// The push index a command from makeCommands carries, or -1 when its fields disagree.
inline std::int64_t pushIndexOf(const DrawCommand& command) {
    const auto index = static_cast<std::int64_t>(command.texture_id);
    const double at = static_cast<double>(index);
    const bool consistent = command.position.x == at && command.position.y == -at &&
                            command.text_len == static_cast<std::uint64_t>(index) &&
                            command.slice_bottom == at &&
                            command.blend_mode == static_cast<BlendMode>(index % 4);
    return consistent ? index : -1;
}

}  // namespace orvo_ui::testing_support
