#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Named render layers. Every drawable object and physics body sits on one layer; a camera draws, and
// a ray pick tests, the layers in its mask.
namespace engine {

enum class Layer : std::uint8_t {
    default_layer = 0,
    table = 1,   // the cloth and the table model
    cards = 2,   // cards lying on or flying over the table
    hand = 3,    // the local user's hand fan
    ui = 4,      // 3-D marks of the heads-up display (crown, highlights)
    hidden = 5,  // never drawn by the table camera
};

inline constexpr std::array<std::string_view, 6> layer_names{"default", "table", "cards", "hand", "ui", "hidden"};

constexpr std::string_view layer_name(Layer l) { return layer_names[static_cast<std::size_t>(l)]; }

constexpr std::optional<Layer> layer_from_name(std::string_view name) {
    for (std::size_t i = 0; i < layer_names.size(); ++i)
        if (layer_names[i] == name) return static_cast<Layer>(i);
    return std::nullopt;
}

// A set of layers.
class LayerMask {
public:
    constexpr LayerMask() = default;
    constexpr LayerMask(Layer l) : bits_(bit(l)) {}  // implicit: one layer is a mask
    static constexpr LayerMask all() { return LayerMask(~std::uint32_t{0}); }
    static constexpr LayerMask none() { return LayerMask(std::uint32_t{0}); }
    static constexpr LayerMask from_bits(std::uint32_t bits) { return LayerMask(bits); }

    constexpr bool contains(Layer l) const { return (bits_ & bit(l)) != 0; }
    constexpr std::uint32_t bits() const { return bits_; }
    constexpr LayerMask with(Layer l) const { return LayerMask(bits_ | bit(l)); }
    constexpr LayerMask without(Layer l) const { return LayerMask(bits_ & ~bit(l)); }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(bits_ | o.bits_); }
    constexpr bool operator==(const LayerMask&) const = default;

private:
    constexpr explicit LayerMask(std::uint32_t bits) : bits_(bits) {}
    static constexpr std::uint32_t bit(Layer l) { return std::uint32_t{1} << static_cast<unsigned>(l); }
    std::uint32_t bits_ = 0;
};

constexpr LayerMask operator|(Layer a, Layer b) { return LayerMask(a) | LayerMask(b); }

// What the table camera draws by default: everything but `hidden`.
inline constexpr LayerMask table_camera_layers = LayerMask::all().without(Layer::hidden);

}  // namespace engine
