#pragma once
// The live canvas of one frame: drawing calls in world units become a
// display list in screen pixels with resolved colours. The recording also
// takes the frame's edit-field request, the pointer shape the frame's tool
// asks for and the frame's repaint request, and drives the session's
// animations.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/resident.hpp"
#include "doc/asset.hpp"
#include "doc/hash.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/canvas.hpp"
#include "paint/cell.hpp"
#include "paint/draw_op.hpp"
#include "paint/easing.hpp"
#include "paint/palette.hpp"
#include "paint/renderer.hpp"
#include "paint/text.hpp"
#include "paint/vantage.hpp"

namespace tavrendol::paint {

using Images = std::map<doc::AssetHash, doc::Asset>;
using SharedEasing = std::shared_ptr<Cell<Easing>>;

// The pointer shape every frame starts with; the shell decides what it looks
// like, as it does for every hint value.
inline constexpr std::uint8_t POINTER_DEFAULT = 7;

// What the kernel takes out of a finished recording.
struct Frame {
  std::vector<DrawOp> ops;
  std::vector<geom::Pos2> points;  // every polyline's and polygon's, in screen pixels
  Images images;  // every asset drawn, by digest
  std::optional<EditText> edit;
  std::optional<Duration> repaint;  // zero: repaint at once
  std::uint8_t pointer_hint = POINTER_DEFAULT;
};

class Recording final : public Renderer, public Canvas, public Animator {
 public:
  // `origin` is the screen point that world (0, 0) maps to before panning.
  Recording(TextLayout& layout, Vantage camera, geom::Pos2 origin, Palette palette,
            Tick tick, SharedEasing easing, std::optional<geom::Pos2> pointer);

  // The same on a canvas rectangle of the screen: its top-left corner is the
  // origin, and its size gives the recording a viewport.
  Recording(TextLayout& layout, Vantage camera, geom::Rect canvas, Palette palette,
            Tick tick, SharedEasing easing, std::optional<geom::Pos2> pointer);

  // Room for this many operations and points, so that appending does not
  // reallocate.
  void reserve(std::size_t ops, std::size_t points = 0);

  // Renderer.
  void rect(const geom::Rect& rect, float radius, Fill fill, const Stroke& stroke) override;
  void line_segment(geom::Pos2 a, geom::Pos2 b, const Stroke& stroke) override;
  void line(std::span<const geom::Pos2> points, const Stroke& stroke) override;
  void circle(geom::Pos2 centre, float radius, Fill fill, const Stroke& stroke) override;
  void add_convex_polygon(std::span<const geom::Pos2> points, Fill fill,
                          const Stroke& stroke) override;
  // The text rectangles answered here are in screen pixels.
  geom::Rect text(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                  Fill color) override;
  geom::Rect text_wrapped(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                          float max_width, Fill color) override;
  void rotated_text(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                    Fill color, float angle) override;
  geom::Vec2 text_size(std::string_view text, const Font& font) override;
  geom::Vec2 text_size_wrapped(std::string_view text, const Font& font, float max_width) override;
  void draw_image(const geom::Rect& rect, const doc::Asset& asset) override;
  // Room for that much more past what is recorded, its pages resident: the
  // count is one the drawing reaches.
  void room_for(const Room& room) override;
  Animator* animator() noexcept override { return this; }
  // The canvas's corners (0, 0) and (width, height) in world units:
  // (corner − pan) ÷ zoom. None when built without a canvas rectangle.
  std::optional<geom::Rect> viewport() const noexcept override;
  // The screen-scale layout with every measure divided by the zoom.
  std::optional<Layout> text_rows(std::string_view text, const Font& font, float max_width) override;

  // Canvas.
  void set_edit_text(EditText edit) override;

  // Animator.
  Animated animate(std::uint64_t key, Duration duration, float target) override;
  std::optional<geom::Pos2> pointer_world() const override { return pointer_; }

  // The text laid out at screen scale: font size and width times the zoom,
  // a negative or NaN width laid out as 0.
  SharedLayout laid_out(std::string_view text, const Font& font, float max_width);
  // The size of that layout alone, without taking a share of it.
  LayoutSize laid_out_size(std::string_view text, const Font& font, float max_width);

  float zoom() const noexcept { return zoom_; }
  // The frame's clock: its time and the step from the previous frame.
  const Tick& tick() const noexcept { return tick_; }
  geom::Pos2 to_screen(geom::Pos2 p) const noexcept { return {p.x * zoom_ + offset_.x, p.y * zoom_ + offset_.y}; }

  const std::vector<DrawOp>& ops() const noexcept;
  // The points the operations' runs name.
  const std::vector<geom::Pos2>& points() const noexcept { return points_; }
  const std::optional<EditText>& edit() const noexcept { return edit_; }
  const std::optional<Duration>& repaint() const noexcept { return repaint_; }
  // Asks for another frame after `delay`; the earlier of two requests wins,
  // so no caller can postpone a frame that another one needs sooner.
  void request_repaint(Duration delay) noexcept {
    if (!repaint_ || delay < *repaint_) repaint_ = delay;
  }
  std::uint8_t pointer_hint() const noexcept { return pointer_hint_; }
  void set_pointer_hint(std::uint8_t hint) noexcept { pointer_hint_ = hint; }

  // Takes the frame apart.
  Frame finish() &&;

 private:
  // Appends one operation, built in place in the list.
  template <class Op>
  void record(Op op) {
    std::vector<DrawOp>& ops = *ops_.borrow_mut();
    base::append_ahead(ops, 1, ops_ahead_);
    ops.emplace_back(std::in_place_type<Op>, std::move(op));
  }
  // Appends the points, mapped to the screen, to the frame's point list.
  Points keep(std::span<const geom::Pos2> points);
  geom::Rect write(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                   float max_width, Fill color);
  Font screen_font(const Font& font) const { return Font{font.family, font.size * zoom_}; }
  float screen_width(float max_width) const noexcept;
  // Wires and shapes draw run after run in one colour: the last colour
  // resolved is kept, and asked again it is answered without the palette.
  std::uint32_t resolve(std::optional<Base> base, float opacity) noexcept {
    if (!(base == last_base_ && opacity == last_opacity_)) {
      last_base_ = base;
      last_opacity_ = opacity;
      last_color_ = palette_.resolve(base, opacity);
    }
    return last_color_;
  }

  TextLayout& layout_;
  float zoom_;
  geom::Vec2 pan_;
  geom::Vec2 offset_;  // pan + origin, the screen position of world (0, 0)
  std::optional<geom::Vec2> canvas_size_;
  Palette palette_;
  std::optional<Base> last_base_;
  float last_opacity_ = std::numeric_limits<float>::quiet_NaN();  // equal to no opacity
  std::uint32_t last_color_ = 0;
  Tick tick_;
  SharedEasing easing_;
  std::optional<geom::Pos2> pointer_;
  Cell<std::vector<DrawOp>> ops_;
  std::vector<geom::Pos2> points_;
  // A first frame does not know how large its lists grow: their pages come
  // resident a stretch ahead of the drawing instead of one fault at a time.
  base::ResidentAhead ops_ahead_;
  base::ResidentAhead points_ahead_;
  Cell<Images> images_;
  std::optional<EditText> edit_;
  std::optional<Duration> repaint_;
  std::uint8_t pointer_hint_ = POINTER_DEFAULT;
};

}  // namespace tavrendol::paint
