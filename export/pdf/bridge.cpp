/*
 * Replays render trees onto a PdfSurface. Painter walks the items in order and pushes transforms
 * lazily: a run of items with the same transform index shares one push, and end() pops the one
 * still open. A path sets only the fill or stroke state that stays visible after its style opacity
 * is multiplied by the inherited opacity, then replays its verbs over its points. An image is
 * fitted into its element box, clipped to that box when sliced, and a nested tree in it is painted
 * by its own Painter at the multiplied opacity. The two entry points reject unusable sizes and
 * scale the whole drawing when the target size differs from the tree's own.
 */
#include "export/pdf/bridge.hpp"

#include <cmath>
#include <optional>
#include <utility>

namespace tavrendol::export_::pdf {

namespace {

class Painter {
 public:
  explicit Painter(PdfSurface& s) : s_(s) {}

  // end() runs last, so a nested Painter has closed all of its pushes before its caller pops its
  // own.
  void tree(const RenderTree& t, float opacity) {
    for (const Item& item : t.items) this->item(t, item, opacity);
    end();
  }

  // One item of a tree; consecutive items under the same transform share one
  // push, so the last push stays open until `end`.
  void item(const RenderTree& t, const Item& item, float opacity) {
    if (const PathItem* p = std::get_if<PathItem>(&item)) {
      // An invisible path returns before use(), so it neither pushes nor changes the open
      // transform.
      if (!visible(p->style, opacity)) return;
      use(t, p->transform);
      path(t, *p, opacity);
    } else {
      const ImageItem& i = std::get<ImageItem>(item);
      use(t, i.transform);
      image(i, opacity);
    }
  }

  void end() {
    if (pushed_) s_.pop_transform();
    pushed_.reset();
  }

 private:
  // With fill_opacity 0.5 and an inherited opacity of 0, the product is 0 and nothing is filled.
  static bool fills(const PaintStyle& st, float opacity) { return st.fill && st.fill_opacity * opacity > 0.0f; }
  static bool strokes(const PaintStyle& st, float opacity) {
    return st.stroke && st.stroke_width > 0.0f && st.stroke_opacity * opacity > 0.0f;
  }
  static bool visible(const PaintStyle& st, float opacity) { return fills(st, opacity) || strokes(st, opacity); }

  void use(const RenderTree& t, std::uint32_t index) {
    // pushed_ starts empty, so the first item always pushes.
    if (pushed_ == index) return;
    if (pushed_) s_.pop_transform();
    pushed_ = index;
    s_.push_transform(t.transforms[index]);
  }

  void path(const RenderTree& t, const PathItem& p, float opacity) {
    const PaintStyle& st = p.style;
    const bool fill = fills(st, opacity), stroke = strokes(st, opacity);
    if (fill) {
      s_.set_fill(*st.fill);
      s_.set_fill_opacity(st.fill_opacity * opacity);
    }
    if (stroke) {
      s_.set_stroke(*st.stroke);
      s_.set_stroke_opacity(st.stroke_opacity * opacity);
      s_.set_line_width(st.stroke_width);
      s_.set_line_cap(st.cap);
      s_.set_line_join(st.join);
      s_.set_miter_limit(st.miter_limit);
    }
    // Each verb consumes its own number of points: Move and Line take 1, Rect takes 2, Cubic takes
    // 3 and Close takes none. Move, Cubic, Close therefore reads 4 points.
    const Point* pt = t.points.data() + p.first_point;
    for (std::uint32_t k = 0; k < p.verb_count; ++k) {
      switch (t.verbs[p.first_verb + k]) {
        case Verb::Move: s_.move_to(pt[0].x, pt[0].y); pt += 1; break;
        case Verb::Line: s_.line_to(pt[0].x, pt[0].y); pt += 1; break;
        case Verb::Cubic: s_.cubic_to(pt[0].x, pt[0].y, pt[1].x, pt[1].y, pt[2].x, pt[2].y); pt += 3; break;
        case Verb::Close: s_.close_path(); break;
        case Verb::Rect: s_.rect(pt[0].x, pt[0].y, pt[1].x, pt[1].y); pt += 2; break;
      }
    }
    // Only visible paths reach here, so at least one of the two holds and the last branch is
    // stroke-only.
    if (fill && stroke) {
      s_.fill_and_stroke(st.fill_rule);
    } else if (fill) {
      s_.fill(st.fill_rule);
    } else {
      s_.stroke();
    }
  }

  void image(const ImageItem& i, float opacity) {
    const float alpha = i.opacity * opacity;
    // This is written as a negation so that a NaN alpha is rejected as well.
    if (!(alpha > 0.0f)) return;
    float natural_w, natural_h;
    if (const auto* raster = std::get_if<std::shared_ptr<const RasterImage>>(&i.content)) {
      natural_w = static_cast<float>((*raster)->width);
      natural_h = static_cast<float>((*raster)->height);
    } else {
      const auto& nested = std::get<std::shared_ptr<const RenderTree>>(i.content);
      natural_w = nested->width;
      natural_h = nested->height;
    }
    // The picture's own box placed into the element's box.
    const Transform place = fit_box(0.0f, 0.0f, natural_w, natural_h, i.aspect, i.x, i.y, i.width, i.height);
    s_.push_transform(Transform{});
    // A sliced picture may overflow its box, so the clip is set in the element's coordinates
    // before `place` is pushed.
    if (i.aspect.slice) {
      s_.rect(i.x, i.y, i.width, i.height);
      s_.clip();
    }
    s_.push_transform(place);
    if (const auto* raster = std::get_if<std::shared_ptr<const RasterImage>>(&i.content)) {
      s_.set_fill_opacity(alpha);
      s_.image(*raster, 0.0f, 0.0f, natural_w, natural_h);
    } else {
      // A separate Painter keeps its own open-transform state, and its end() pops before the two
      // pops below.
      Painter(s_).tree(*std::get<std::shared_ptr<const RenderTree>>(i.content), alpha);
    }
    s_.pop_transform();
    s_.pop_transform();
  }

  PdfSurface& s_;
  std::optional<std::uint32_t> pushed_;  // the transform pushed last, still open
};

bool usable(float width, float height) {
  // Infinities, NaN, zero and negative sizes are all rejected.
  return std::isfinite(width) && std::isfinite(height) && width > 0.0f && height > 0.0f;
}

}  // namespace

std::expected<void, Error> draw_render_tree(PdfSurface& surface, const RenderTree& tree, float width, float height) {
  if (!usable(width, height)) return std::unexpected(Error{error::DegenerateSize{width, height}});
  // About a dozen bytes per point and a few per verb and item: reserving
  // costs nothing until written, and the stream is not copied as it grows.
  surface.reserve(tree.points.size() * 12 + tree.verbs.size() * 3 + tree.items.size() * 16);
  Painter painter(surface);
  // A tree 100 by 50 drawn at 200 by 50 is scaled by (2, 1); any inexact difference also counts as
  // stretched.
  const bool stretched = width != tree.width || height != tree.height;
  if (stretched) surface.push_transform(Transform::scale(width / tree.width, height / tree.height));
  painter.tree(tree, 1.0f);
  if (stretched) surface.pop_transform();
  return {};
}

std::expected<void, Error> draw_svg_items(PdfSurface& surface, SvgItems svg, float width, float height) {
  if (!usable(width, height)) return std::unexpected(Error{error::DegenerateSize{width, height}});
  Painter painter(surface);
  const bool stretched = width != svg.width() || height != svg.height();
  if (stretched) surface.push_transform(Transform::scale(width / svg.width(), height / svg.height()));
  // The items arrive one at a time, so item() is used here instead of tree() and end() must
  // follow.
  std::move(svg).read([&](const RenderTree& tree, const Item& item) { painter.item(tree, item, 1.0f); });
  // This closes the painter's last push before the stretch is popped, which keeps the pushes
  // nested.
  painter.end();
  if (stretched) surface.pop_transform();
  return {};
}

}  // namespace tavrendol::export_::pdf
