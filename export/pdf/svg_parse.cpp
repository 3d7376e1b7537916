/*
 * Reads SVG text into a RenderTree of path and image items that index shared verb, point and
 * transform arrays. A text that `plain_xml::plain` accepts is read in place by a tag cursor; any
 * other goes through pugixml. DomNode and PlainNode give both the same name, attribute and child
 * interface, so Reader's templates walk either. `open` must come before `walk`: it parses, checks
 * the root `svg` element and its size, and sets up the root context. `walk` then copies the
 * context down each element, gathers attributes and paint through `collect`, and appends geometry
 * through `element`. Embedded PNG and SVG images are decoded once per DecodedImages cache, nested
 * SVGs by a deeper Reader.
 */
#include "export/pdf/svg_parse.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/base64.hpp"
#include "base/log.hpp"
#include "export/pdf/plain_xml.hpp"
#include "export/pdf/svg_syntax.hpp"

namespace tavrendol::export_::pdf {

namespace {

namespace syn = pdf;
using namespace std::string_view_literals;

// Log target of the warnings written when an image is dropped.
constexpr std::string_view TARGET = "tavrendol_export::pdf";
// Fraction of the radius at which a cubic's control points sit when it stands for a quarter
// circle, 4(√2−1)/3: for radius 10 the handles lie 5.52 from the arc's end points.
constexpr float KAPPA = 0.5522848f;

// Drops any prefix up to the first colon, so "svg:rect" reads as "rect" and "xlink:href" is
// matched as "href" in `collect`.
std::string_view local_name(std::string_view n) {
  const std::size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The NaN test is needed because std::min and std::max pass NaN through; otherwise 1.5 becomes 1
// and -0.2 becomes 0.
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::min(std::max(v, 0.0f), 1.0f); }

// The byte offset of the first element nested deeper than the bound, if
// any. Walks without recursion, so that the check itself holds for any depth.
std::optional<std::size_t> too_deep(const pugi::xml_document& xml) {
  // Counts the elements on the path from the document node down to the current node, that node
  // included.
  int depth = 0;
  pugi::xml_node node = xml.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      // The first element past MAX_ELEMENT_NESTING stops the walk; a negative offset from pugixml
      // becomes 0.
      if (++depth > MAX_ELEMENT_NESTING)
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
      if (pugi::xml_node child = node.first_child()) {
        node = child;
        continue;
      }
      // A childless element is left at once, since the climb below only undoes depth for parents
      // it steps back into.
      --depth;
    }
    // Up until an ancestor has a next sibling, leaving each element passed.
    while (node && !node.next_sibling()) {
      node = node.parent();
      // The document node is not an element, so climbing out of the root brings depth back to 0.
      if (node.type() == pugi::node_element) --depth;
    }
    // A null node means the climb passed the document node, which ends the walk.
    if (node) node = node.next_sibling();
  }
  return std::nullopt;
}

// Returns void so that callers can write `return skipped_image(...)` to log and drop the image in
// one step.
void skipped_image(std::string_view why) {
  base::event_with_fields(base::Level::Warn, TARGET, "export: image skipped", "why={}", why);
}

// An element of a document read by the general XML parser.
class DomNode {
 public:
  // Wraps a pugixml node for Reader's templated walk; the node is a handle into `xml_`, which must
  // outlive it.
  explicit DomNode(pugi::xml_node node) : node_(node) {}
  std::string_view name() const { return node_.name(); }
  template <class F>
  void each_attribute(F&& f) const {
    for (const pugi::xml_attribute& attr : node_.attributes()) f(std::string_view(attr.name()), std::string_view(attr.value()));
  }
  template <class F>
  void each_child(F&& f) {
    for (const pugi::xml_node& child : node_.children()) {
      // Text, comments and other non-element children are passed over.
      if (child.type() != pugi::node_element) continue;
      // The child is held in a variable because the callback takes a non-const reference.
      DomNode element(child);
      f(element);
    }
  }

 private:
  pugi::xml_node node_;
};

// An element of a plain text read in place by the cursor, whose start tag
// has just been read: its children are read while it is visited, or passed
// over after it.
class PlainNode {
 public:
  // The tag is the start tag the cursor has just read; the cursor is shared by every PlainNode of
  // the document and must be read in document order.
  PlainNode(plain_xml::Cursor& cursor, const plain_xml::Tag& tag) : cursor_(&cursor), tag_(tag) {}
  std::string_view name() const { return tag_.name; }
  template <class F>
  void each_attribute(F&& f) const {
    std::string_view name, value;
    for (std::string_view rest = tag_.attributes; plain_xml::next_attribute(rest, name, value);) f(name, value);
  }
  template <class F>
  void each_child(F&& f) {
    // Children can be visited once only: the cursor has moved past them after the first call.
    if (read_) return;
    read_ = true;
    // A self-closing tag has no children to read.
    if (tag_.empty) return;
    plain_xml::Tag tag;
    while (cursor_->next_child(tag)) {
      PlainNode child(*cursor_, tag);
      f(child);
      // Moves the cursor past the child's end tag whether or not the callback read into it, so
      // that an element the reader ignores is skipped whole.
      child.pass();
    }
  }
  // Reads past what of the element has not been read.
  void pass() {
    // After `each_child` the children are already consumed, so only an unread element is skipped.
    if (!read_) cursor_->skip(tag_);
    read_ = true;
  }

 private:
  plain_xml::Cursor* cursor_;
  plain_xml::Tag tag_;
  bool read_ = false;
};

// Inherited paint properties while walking down the document.
struct Paint {
  PaintStyle style;
  Rgb colour{};  // the `color` property, for currentColor
};

// Copied for each element, so a property or transform set on an element reaches its descendants
// but not its siblings.
struct Context {
  Paint paint;
  float opacity = 1.0f;  // product of the ancestors' group opacities
  // Index into `tree_.transforms` of `matrix`, which items carry instead of the matrix itself.
  std::uint32_t transform = 0;
  Transform matrix;
  // Width and height of the nearest viewport in user units, the base of percentage lengths.
  float viewport_w = 0.0f, viewport_h = 0.0f;
};

// The attributes of one element that the reader uses, as written.
struct Attrs {
  // Views of the values as `each_attribute` hands them over; an empty view means the attribute is
  // absent.
  std::string_view x, y, width, height, rx, ry, cx, cy, r, x1, y1, x2, y2;
  std::string_view points, d, href, view_box, aspect, transform, style;
};

class Reader {
 public:
  using Each = std::function<void(const RenderTree&, const Item&)>;

  // The reader is not moved once made: `decoded_` may point at its own map.
  Reader(int depth, DecodedImages* decoded) : depth_(depth), decoded_(decoded != nullptr ? decoded : &own_decoded_) {}
  // Not copyable: a nested image gets a fresh Reader that shares only the DecodedImages.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The general parser alone, for this text and the images in it.
  void general_only() { general_only_ = true; }

  // The text's bytes stay as they are.
  std::expected<RenderTree, Error> read(std::string_view text) {
    // The text's size is passed on to size the tree's reservations.
    if (auto opened = open(text, nullptr); !opened) return std::unexpected(std::move(opened.error()));
    return walk(text.size());
  }

  // The text's bytes may become the parser's buffer; they must outlive the
  // read and are left unspecified.
  std::expected<RenderTree, Error> read_in_place(char* text, std::size_t size) {
    if (auto opened = open(std::string_view(text, size), text); !opened)
      return std::unexpected(std::move(opened.error()));
    return walk(size);
  }

  // Parses the text, checks the document element and its size and sets up
  // the root's context; nothing below the root is read yet. A plain text is
  // read where it lies, a tag at a time as it is walked; any other goes
  // through the general parser, in `in_place` when given. The text must
  // outlive the walk.
  std::expected<void, Error> open(std::string_view text, char* in_place) {
    // The plain route keeps a view of `text` in the cursor, so the text has to outlive the walk as
    // well as the open.
    if (!general_only_ && plain_xml::plain(text, MAX_ELEMENT_NESTING)) {
      cursor_.emplace(text);
      return open(root_.emplace<PlainNode>(*cursor_, cursor_->root()));
    }
    // `load_buffer_inplace` parses inside the caller's bytes instead of copying them.
    const pugi::xml_parse_result result =
        in_place != nullptr
            ? xml_.load_buffer_inplace(in_place, text.size(), pugi::parse_default, pugi::encoding_utf8)
            : xml_.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
      return std::unexpected(Error{error::Xml{result.description(), static_cast<std::size_t>(result.offset)}});
    // Checked before walking because `children` and `element` recurse once per level of nesting.
    if (auto deep = too_deep(xml_)) return std::unexpected(Error{error::TooDeep{*deep}});
    return open(root_.emplace<DomNode>(xml_.document_element()));
  }

  template <class Node>
  std::expected<void, Error> open(const Node& root) {
    if (local_name(root.name()) != "svg") return std::unexpected(Error{error::NotSvg{std::string(root.name())}});

    // Also applies the root's own paint properties to the root context and sets `hidden_` for it.
    Attrs a;
    collect(root, a, root_ctx_);
    // A viewBox is used only with four numbers and a finite, positive width and height; any other
    // value is ignored as if absent.
    std::optional<std::vector<float>> vb = a.view_box.empty() ? std::nullopt : syn::number_list(a.view_box);
    if (vb && (vb->size() != 4 || !((*vb)[2] > 0.0f) || !((*vb)[3] > 0.0f) || !std::isfinite((*vb)[2]) ||
               !std::isfinite((*vb)[3])))
      vb.reset();
    // Yields any finite length; zero and negative values are rejected after the call, and the
    // trimming only serves the percentage test.
    auto positive = [](std::string_view s) -> std::optional<float> {
      if (s.empty()) return std::nullopt;
      std::string_view t = s;
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n')) t.remove_suffix(1);
      if (!t.empty() && t.back() == '%') return std::nullopt;  // relative to nothing here
      auto v = syn::length(s, 0.0f);
      if (v && std::isfinite(*v)) return *v;
      return std::nullopt;
    };
    std::optional<float> w = positive(a.width), h = positive(a.height);
    // A width or height that is given but not positive is an error, with no fallback to the
    // viewBox.
    if ((w && !(*w > 0.0f)) || (h && !(*h > 0.0f))) return std::unexpected(Error{error::NoSize{}});
    if (vb) {
      const float vw = (*vb)[2], vh = (*vb)[3];
      // A missing side follows the viewBox's proportions: width 200 with viewBox 0 0 100 50 gives
      // height 200·50/100 = 100.
      if (!w && !h) {
        w = vw;
        h = vh;
      } else if (!w) {
        w = *h * vw / vh;
      } else if (!h) {
        h = *w * vh / vw;
      }
    }
    // Without a viewBox both sides must be given.
    if (!w || !h || !std::isfinite(*w) || !std::isfinite(*h) || !(*w > 0.0f) || !(*h > 0.0f))
      return std::unexpected(Error{error::NoSize{}});

    tree_.width = *w;
    tree_.height = *h;
    AspectRatio aspect;
    // preserveAspectRatio applies only when present and parsed; otherwise AspectRatio's defaults
    // stand.
    if (auto ar = syn::aspect_ratio(a.aspect); ar && !a.aspect.empty()) aspect = *ar;
    Context& ctx = root_ctx_;
    // The root matrix maps the viewBox onto the page size, and percentages below the root are
    // taken of the viewBox size in user units.
    ctx.matrix = vb ? fit_box((*vb)[0], (*vb)[1], (*vb)[2], (*vb)[3], aspect, 0.0f, 0.0f, *w, *h) : Transform{};
    ctx.viewport_w = vb ? (*vb)[2] : *w;
    ctx.viewport_h = vb ? (*vb)[3] : *h;
    // Entry 0 of the transforms is always the root matrix.
    tree_.transforms.push_back(ctx.matrix);
    ctx.transform = 0;
    // The root's own transform is combined with the viewBox mapping and stored as a new entry; an
    // unparsable list is ignored.
    if (!a.transform.empty())
      if (auto t = syn::transform_list(a.transform)) push_matrix(ctx, *t);
    // Saved because `collect` overwrites `hidden_` for every element read later; a hidden root
    // draws nothing at all.
    root_hidden_ = hidden_;
    return {};
  }

  float width() const noexcept { return tree_.width; }
  float height() const noexcept { return tree_.height; }

  // Reads everything below the root of an opened document into the tree.
  RenderTree walk(std::size_t text_size) {
    // Path data is most of a large SVG; a point takes well over four bytes of
    // text. Reserved memory is only touched as it fills.
    tree_.points.reserve(text_size / 8);
    // For example an 8 MB text reserves one million verbs and one million points.
    tree_.verbs.reserve(text_size / 8);
    walk_root();
    return std::move(tree_);
  }

  // The same walk, handing each item over as soon as it is read; the tree
  // then holds that item's geometry only, so it stays small.
  void walk(const Each& each) {
    // The callback is only borrowed for the duration of the walk.
    each_ = &each;
    walk_root();
    each_ = nullptr;
  }

 private:
  // Before a successful `open` the root is monostate and nothing is walked.
  void walk_root() {
    if (root_hidden_) return;
    std::visit(
        [&](auto& root) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(root)>, std::monostate>) children(root, root_ctx_);
        },
        root_);
  }

  // In streaming mode the item's verbs and points are cleared after the callback, so each item's
  // indices start again at 0; transforms are kept, since later items still index them.
  void add(Item item) {
    tree_.items.emplace_back(std::move(item));
    if (each_ == nullptr) return;
    (*each_)(tree_, tree_.items.back());
    tree_.items.clear();
    tree_.verbs.clear();
    tree_.points.clear();
  }

  // Each call stores a new entry, even for a matrix equal to an earlier one.
  void push_matrix(Context& ctx, const Transform& t) {
    ctx.matrix = then(ctx.matrix, t);
    ctx.transform = static_cast<std::uint32_t>(tree_.transforms.size());
    tree_.transforms.push_back(ctx.matrix);
  }

  // Reads the element's attributes into `a` and applies its paint
  // properties to `ctx`: presentation attributes first, then the style
  // attribute's declarations, which win.
  template <class Node>
  void collect(const Node& node, Attrs& a, Context& ctx) {
    // Reset for every element: `hidden_` and the currentColor flags describe only the element
    // being read.
    hidden_ = false;
    pending_fill_current_ = pending_stroke_current_ = false;
    // The element's own group opacity, multiplied into the inherited product at the end.
    float opacity = 1.0f;
    node.each_attribute([&](std::string_view full_name, std::string_view value) {
      const std::string_view name = local_name(full_name);
      // Switches on the first letter to spare string compares; the letters whose names here are
      // all geometry never call `property`.
      switch (name.empty() ? '\0' : name.front()) {
        case 'x':
          if (name == "x") a.x = value;
          else if (name == "x1") a.x1 = value;
          else if (name == "x2") a.x2 = value;
          break;
        case 'y':
          if (name == "y") a.y = value;
          else if (name == "y1") a.y1 = value;
          else if (name == "y2") a.y2 = value;
          break;
        case 'w':
          if (name == "width") a.width = value;
          break;
        case 'h':
          if (name == "height") a.height = value;
          else if (name == "href") a.href = value;
          break;
        case 'r':
          if (name == "r") a.r = value;
          else if (name == "rx") a.rx = value;
          else if (name == "ry") a.ry = value;
          break;
        case 'c':
          if (name == "cx") a.cx = value;
          else if (name == "cy") a.cy = value;
          else property(ctx, opacity, name, value);
          break;
        case 'd':
          if (name == "d") a.d = value;
          else property(ctx, opacity, name, value);
          break;
        case 'p':
          if (name == "points") a.points = value;
          else if (name == "preserveAspectRatio") a.aspect = value;
          break;
        case 'v':
          if (name == "viewBox") a.view_box = value;
          else property(ctx, opacity, name, value);
          break;
        case 't':
          if (name == "transform") a.transform = value;
          break;
        case 's':
          if (name == "style") a.style = value;
          else property(ctx, opacity, name, value);
          break;
        default:
          property(ctx, opacity, name, value);
      }
    });
    // Style declarations are applied after the attributes so they override them; a declaration
    // without a colon is skipped.
    for (std::string_view s = a.style; !s.empty();) {
      const std::size_t semi = s.find(';');
      std::string_view decl = s.substr(0, semi);
      s = semi == std::string_view::npos ? std::string_view() : s.substr(semi + 1);
      const std::size_t colon = decl.find(':');
      if (colon == std::string_view::npos) continue;
      property(ctx, opacity, trim(decl.substr(0, colon)), trim(decl.substr(colon + 1)));
    }
    // currentColor is resolved last, so `fill="currentColor" color="red"` fills red in either
    // attribute order.
    if (pending_fill_current_) ctx.paint.style.fill = ctx.paint.colour;
    if (pending_stroke_current_) ctx.paint.style.stroke = ctx.paint.colour;
    ctx.opacity *= opacity;
  }

  static std::string_view trim(std::string_view s) {
    while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
    return s;
  }

  // A paint: none, a colour, currentColor, or a reference whose fallback
  // colour is used (gradients and patterns are not drawn).
  std::optional<std::optional<Rgb>> paint(std::string_view v, bool& current) {
    v = trim(v);
    if (v == "none" || v == "transparent") return std::optional<Rgb>();
    if (v == "currentColor") {
      current = true;
      return std::nullopt;
    }
    // `url(#g) red` paints red; `url(#g)` alone paints nothing.
    if (v.starts_with("url(")) {
      const std::size_t close = v.find(')');
      std::string_view fallback = close == std::string_view::npos ? std::string_view() : trim(v.substr(close + 1));
      if (auto c = syn::colour(fallback)) return std::optional<Rgb>(*c);
      return std::optional<Rgb>();
    }
    if (auto c = syn::colour(v)) return std::optional<Rgb>(*c);
    return std::nullopt;  // invalid: the inherited value stays
  }

  void property(Context& ctx, float& opacity, std::string_view name, std::string_view value) {
    PaintStyle& st = ctx.paint.style;
    value = trim(value);
    // Returning leaves the value copied from the parent context.
    if (value == "inherit") return;
    auto num = [&]() { return syn::length(value, 0.0f); };
    // A percentage is divided by 100, and the result is clamped to 0 to 1.
    auto fraction = [&]() -> std::optional<float> {
      std::string_view t = value;
      bool percent = !t.empty() && t.back() == '%';
      if (percent) t.remove_suffix(1);
      auto n = syn::number(t);
      if (!n || !trim(t).empty()) return std::nullopt;
      return clamp01(percent ? *n / 100.0f : *n);
    };
    if (name == "fill" || name == "stroke") {
      const bool fill = name == "fill";
      bool current = false;
      auto p = paint(value, current);
      // A later explicit colour cancels an earlier currentColor; an invalid value leaves both the
      // colour and the flag alone.
      bool& pending = fill ? pending_fill_current_ : pending_stroke_current_;
      if (current) {
        pending = true;
      } else if (p) {
        (fill ? st.fill : st.stroke) = *p;
        pending = false;
      }
    } else if (name == "color") {
      if (auto c = syn::colour(value)) ctx.paint.colour = *c;
    } else if (name == "fill-opacity") {
      if (auto f = fraction()) st.fill_opacity = *f;
    } else if (name == "stroke-opacity") {
      if (auto f = fraction()) st.stroke_opacity = *f;
    } else if (name == "opacity") {
      if (auto f = fraction()) opacity = *f;
    } else if (name == "stroke-width") {
      // Percentages are of the normalised diagonal √((w²+h²)/2): a 300×400 viewport gives 353.55,
      // so 10% is 35.36.
      const float diagonal = std::sqrt((ctx.viewport_w * ctx.viewport_w + ctx.viewport_h * ctx.viewport_h) / 2.0f);
      if (auto w = syn::length(value, diagonal); w && *w >= 0.0f) st.stroke_width = *w;
    } else if (name == "stroke-miterlimit") {
      // A miter limit below 1 is ignored.
      if (auto m = num(); m && *m >= 1.0f) st.miter_limit = *m;
    } else if (name == "fill-rule") {
      if (value == "evenodd") st.fill_rule = FillRule::EvenOdd;
      else if (value == "nonzero") st.fill_rule = FillRule::NonZero;
    } else if (name == "stroke-linecap") {
      if (value == "butt") st.cap = LineCap::Butt;
      else if (value == "round") st.cap = LineCap::Round;
      else if (value == "square") st.cap = LineCap::Square;
    } else if (name == "stroke-linejoin") {
      // miter-clip and arcs are drawn as plain miter joins.
      if (value == "miter" || value == "miter-clip" || value == "arcs") st.join = LineJoin::Miter;
      else if (value == "round") st.join = LineJoin::Round;
      else if (value == "bevel") st.join = LineJoin::Bevel;
    } else if (name == "display") {
      if (value == "none") hidden_ = true;
    } else if (name == "visibility") {
      // Hidden elements still give their children a chance; the engine's
      // own SVG never writes it, so an element's own shape is simply left out.
      if (value == "hidden" || value == "collapse") hidden_ = true;
    }
  }

  // Each child copies `ctx`, so siblings never see each other's changes.
  template <class Node>
  void children(Node& node, const Context& ctx) {
    node.each_child([&](Node& child) { element(child, ctx); });
  }

  // An empty or unparsable length gives `fallback`; percentages are taken of `percent_of`.
  float len(std::string_view s, float percent_of, float fallback = 0.0f) {
    if (s.empty()) return fallback;
    auto v = syn::length(s, percent_of);
    return v ? *v : fallback;
  }

  template <class Node>
  void element(Node& node, const Context& parent) {
    // An element not listed here is skipped with its whole subtree, since its children are never
    // visited.
    const std::string_view name = local_name(node.name());
    enum class Kind { Group, Svg, Path, Rect, Circle, Ellipse, Line, Polyline, Polygon, Image };
    Kind kind;
    if (name == "g" || name == "a" || name == "switch") kind = Kind::Group;
    else if (name == "path") kind = Kind::Path;
    else if (name == "rect") kind = Kind::Rect;
    else if (name == "circle") kind = Kind::Circle;
    else if (name == "ellipse") kind = Kind::Ellipse;
    else if (name == "line") kind = Kind::Line;
    else if (name == "polyline") kind = Kind::Polyline;
    else if (name == "polygon") kind = Kind::Polygon;
    else if (name == "image") kind = Kind::Image;
    else if (name == "svg") kind = Kind::Svg;
    else return;

    Context ctx = parent;
    Attrs a;
    collect(node, a, ctx);
    // Leaving here also drops every descendant of a hidden element.
    if (hidden_) return;
    if (!a.transform.empty())
      if (auto t = syn::transform_list(a.transform)) push_matrix(ctx, *t);
    const float vw = ctx.viewport_w, vh = ctx.viewport_h;
    const float diag = std::sqrt((vw * vw + vh * vh) / 2.0f);

    // This element's path is the run of verbs and points appended from here on.
    const std::uint32_t first_verb = static_cast<std::uint32_t>(tree_.verbs.size());
    const std::uint32_t first_point = static_cast<std::uint32_t>(tree_.points.size());
    auto verb = [&](Verb v, std::initializer_list<Point> ps) {
      tree_.verbs.push_back(v);
      tree_.points.insert(tree_.points.end(), ps);
    };
    switch (kind) {
      case Kind::Group:
        children(node, ctx);
        return;
      case Kind::Svg: {
        // x and y default to 0; width and height default to 100% of the enclosing viewport.
        const float x = len(a.x, vw), y = len(a.y, vh);
        const float w = len(a.width, vw, vw), h = len(a.height, vh, vh);
        if (!(w > 0.0f) || !(h > 0.0f)) return;
        Transform t = Transform::translate(x, y);
        auto vb = a.view_box.empty() ? std::nullopt : syn::number_list(a.view_box);
        // With a valid viewBox the content is fitted into the nested viewport, and percentages
        // inside become relative to the viewBox size.
        if (vb && vb->size() == 4 && (*vb)[2] > 0.0f && (*vb)[3] > 0.0f) {
          AspectRatio aspect;
          if (auto ar = syn::aspect_ratio(a.aspect); ar && !a.aspect.empty()) aspect = *ar;
          t = then(t, fit_box((*vb)[0], (*vb)[1], (*vb)[2], (*vb)[3], aspect, 0.0f, 0.0f, w, h));
          ctx.viewport_w = (*vb)[2];
          ctx.viewport_h = (*vb)[3];
        } else {
          ctx.viewport_w = w;
          ctx.viewport_h = h;
        }
        push_matrix(ctx, t);
        children(node, ctx);
        return;
      }
      case Kind::Path:
        // Appends directly into the tree's arrays; nothing appended means nothing drawn.
        syn::path_data(a.d, tree_.verbs, tree_.points);
        break;
      case Kind::Rect: {
        const float x = len(a.x, vw), y = len(a.y, vh), w = len(a.width, vw), h = len(a.height, vh);
        if (!(w > 0.0f) || !(h > 0.0f)) return;
        // A negative or unparsable radius is dropped; a missing one copies the other, and each is
        // capped at half its side: rx 30 on a 40×100 rect gives kx 20 and ky 30.
        std::optional<float> rx = a.rx.empty() ? std::nullopt : syn::length(a.rx, vw);
        std::optional<float> ry = a.ry.empty() ? std::nullopt : syn::length(a.ry, vh);
        if (rx && !(*rx >= 0.0f)) rx.reset();
        if (ry && !(*ry >= 0.0f)) ry.reset();
        if (!rx) rx = ry;
        if (!ry) ry = rx;
        const float kx = std::min(rx.value_or(0.0f), w / 2.0f), ky = std::min(ry.value_or(0.0f), h / 2.0f);
        // Without rounding the rect is stored as one Rect verb with its origin and size as the two
        // points.
        if (!(kx > 0.0f) || !(ky > 0.0f)) {
          verb(Verb::Rect, {{x, y}, {w, h}});
          break;
        }
        // Distance from a corner to a control point: kx 10 gives 4.48, which places the handle
        // 5.52 from the arc's start.
        const float ox = kx * (1.0f - KAPPA), oy = ky * (1.0f - KAPPA);
        const float r = x + w, b = y + h;
        // Starts just past the top-left corner and runs clockwise in y-down coordinates, each
        // corner a cubic.
        verb(Verb::Move, {{x + kx, y}});
        verb(Verb::Line, {{r - kx, y}});
        verb(Verb::Cubic, {{r - ox, y}, {r, y + oy}, {r, y + ky}});
        verb(Verb::Line, {{r, b - ky}});
        verb(Verb::Cubic, {{r, b - oy}, {r - ox, b}, {r - kx, b}});
        verb(Verb::Line, {{x + kx, b}});
        verb(Verb::Cubic, {{x + ox, b}, {x, b - oy}, {x, b - ky}});
        verb(Verb::Line, {{x, y + ky}});
        verb(Verb::Cubic, {{x, y + oy}, {x + ox, y}, {x + kx, y}});
        verb(Verb::Close, {});
        break;
      }
      case Kind::Circle: case Kind::Ellipse: {
        const float cx = len(a.cx, vw), cy = len(a.cy, vh);
        float rx, ry;
        // A circle's percentage radius is of the normalised diagonal; an ellipse missing one
        // radius copies the other, so ry 5 alone gives 5 by 5.
        if (kind == Kind::Circle) {
          rx = ry = len(a.r, diag);
        } else {
          std::optional<float> ox = a.rx.empty() ? std::nullopt : syn::length(a.rx, vw);
          std::optional<float> oy = a.ry.empty() ? std::nullopt : syn::length(a.ry, vh);
          rx = ox ? *ox : oy.value_or(0.0f);
          ry = oy ? *oy : rx;
        }
        // A zero, negative or NaN radius draws nothing.
        if (!(rx > 0.0f) || !(ry > 0.0f)) return;
        const float kx = rx * KAPPA, ky = ry * KAPPA;
        // Four quarter arcs, starting at the rightmost point.
        verb(Verb::Move, {{cx + rx, cy}});
        verb(Verb::Cubic, {{cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry}});
        verb(Verb::Cubic, {{cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy}});
        verb(Verb::Cubic, {{cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry}});
        verb(Verb::Cubic, {{cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy}});
        verb(Verb::Close, {});
        break;
      }
      case Kind::Line:
        verb(Verb::Move, {{len(a.x1, vw), len(a.y1, vh)}});
        verb(Verb::Line, {{len(a.x2, vw), len(a.y2, vh)}});
        break;
      case Kind::Polyline: case Kind::Polygon:
        // A point list the syntax reader rejects drops the element.
        if (!syn::point_list(a.points, kind == Kind::Polygon, tree_.verbs, tree_.points)) return;
        break;
      case Kind::Image:
        image(a, ctx);
        return;
    }
    const std::uint32_t count = static_cast<std::uint32_t>(tree_.verbs.size()) - first_verb;
    // For example a path whose `d` yields no verbs.
    if (count == 0) return;
    PathItem item{first_verb, count, first_point, ctx.paint.style, ctx.transform};
    // A line has no inside to fill, whatever fill it inherits.
    if (kind == Kind::Line) item.style.fill.reset();
    // The product of the ancestors' group opacities is folded into each paint's own: 0.5 above a
    // fill-opacity of 0.4 gives 0.2.
    item.style.fill_opacity *= ctx.opacity;
    item.style.stroke_opacity *= ctx.opacity;
    add(std::move(item));
  }

  // The bytes of a data URL, base64 or percent-encoded, with its media type.
  static std::optional<std::pair<std::string, std::vector<std::uint8_t>>> data_url(std::string_view href,
                                                                                    std::string& why) {
    href = trim(href);
    // Only inline data is read; any other reference is logged and skipped.
    if (!href.starts_with("data:")) {
      why = "only data URLs are read";
      return std::nullopt;
    }
    const std::size_t comma = href.find(',');
    if (comma == std::string_view::npos) {
      why = "the data URL has no data";
      return std::nullopt;
    }
    // The head lies between "data:" and the first comma; its first part is the media type, and the
    // later parts are parameters such as base64.
    std::string_view head = href.substr(5, comma - 5), body = href.substr(comma + 1);
    bool base64 = false;
    std::string media;
    // `<=` lets an empty head still yield one, empty, media type.
    for (std::size_t i = 0; i <= head.size();) {
      std::size_t semi = head.find(';', i);
      if (semi == std::string_view::npos) semi = head.size();
      const std::string_view part = trim(head.substr(i, semi - i));
      if (i == 0) media = std::string(part);
      else if (part == "base64") base64 = true;
      i = semi + 1;
    }
    std::vector<std::uint8_t> bytes;
    if (base64) {
      // White space is allowed between the symbols; a body without any, as
      // the engine's own pictures are written, is decoded where it lies.
      std::string compact;
      // Copying happens only when white space is present; `compact` outlives the decode that reads
      // it through `body`.
      if (body.find_first_of(" \t\r\n") != std::string_view::npos) {
        compact.reserve(body.size());
        for (char c : body)
          if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact.push_back(c);
        body = compact;
      }
      auto decoded = base::decode(body);
      if (!decoded) {
        why = base::message(decoded.error());
        return std::nullopt;
      }
      bytes = std::move(*decoded);
    } else {
      for (std::size_t i = 0; i < body.size(); ++i) {
        auto hex = [](char c) -> int {
          if (c >= '0' && c <= '9') return c - '0';
          if (c >= 'a' && c <= 'f') return c - 'a' + 10;
          if (c >= 'A' && c <= 'F') return c - 'A' + 10;
          return -1;
        };
        // "a%20b" gives 'a', 0x20, 'b'; a '%' not followed by two hex digits is kept as a byte.
        if (body[i] == '%' && i + 2 < body.size() + 0 && hex(body[i + 1]) >= 0 && hex(body[i + 2]) >= 0) {
          bytes.push_back(static_cast<std::uint8_t>(hex(body[i + 1]) * 16 + hex(body[i + 2])));
          i += 2;
        } else {
          bytes.push_back(static_cast<std::uint8_t>(body[i]));
        }
      }
    }
    return std::pair{media, std::move(bytes)};
  }

  // An SVG image read one level deeper than this reader, in the image's own
  // bytes, sharing what has been read.
  std::expected<std::shared_ptr<const RenderTree>, std::string> nested_tree(std::vector<std::uint8_t>& bytes) {
    ++decoded_->svgs_parsed;
    Reader reader(depth_ + 1, decoded_);
    if (general_only_) reader.general_only();
    auto nested = reader.read_in_place(reinterpret_cast<char*>(bytes.data()), bytes.size());
    if (!nested) return std::unexpected(nested.error().message());
    return std::make_shared<const RenderTree>(std::move(*nested));
  }

  // An image without href, or one that cannot be read, adds nothing; each reason is logged by
  // `skipped_image`.
  void image(const Attrs& a, const Context& ctx) {
    if (a.href.empty()) return;
    std::string why;
    auto data = data_url(a.href, why);
    if (!data) return skipped_image(why);
    auto& [media, bytes] = *data;
    static constexpr std::uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const bool png_bytes = bytes.size() >= 8 && std::memcmp(bytes.data(), PNG_SIGNATURE, 8) == 0;
    ImageItem item;
    float natural_w = 0.0f, natural_h = 0.0f;
    // PNG when declared, or when undeclared and the bytes start with the signature; the cache is
    // keyed by the whole bytes and also keeps failures, so a broken image is decoded only once.
    if (media == "image/png" || (media.empty() && png_bytes)) {
      const std::string_view key(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      auto known = decoded_->pngs.find(key);
      if (known == decoded_->pngs.end()) known = decoded_->pngs.emplace(std::string(key), decode_png(bytes)).first;
      const auto& decoded = known->second;
      if (!decoded) return skipped_image(decoded.error());
      natural_w = static_cast<float>((*decoded)->width);
      natural_h = static_cast<float>((*decoded)->height);
      item.content = *decoded;
    } else if (media == "image/svg+xml" || (media.empty() && !png_bytes)) {
      // Beyond MAX_IMAGE_NESTING levels nested SVGs are dropped, which also ends an image that
      // contains itself.
      if (depth_ >= MAX_IMAGE_NESTING) return skipped_image("SVG images nest too deeply");
      // The depth is part of the key because the same bytes read one level deeper may lose images
      // to that limit; the hash is taken before the in-place parse alters the bytes.
      const std::pair key{base::blake3(std::span<const std::uint8_t>(bytes)), depth_ + 1};
      auto known = decoded_->svgs.find(key);
      if (known == decoded_->svgs.end()) known = decoded_->svgs.emplace(key, nested_tree(bytes)).first;
      const auto& nested = known->second;
      if (!nested) return skipped_image(nested.error());
      natural_w = (*nested)->width;
      natural_h = (*nested)->height;
      item.content = *nested;
    } else {
      return skipped_image("the image type " + media + " is not drawn");
    }
    const float vw = ctx.viewport_w, vh = ctx.viewport_h;
    item.x = len(a.x, vw);
    item.y = len(a.y, vh);
    // A missing width or height takes the image's natural size, in pixels for a PNG or the nested
    // SVG's own size.
    item.width = len(a.width, vw, natural_w);
    item.height = len(a.height, vh, natural_h);
    if (!(item.width > 0.0f) || !(item.height > 0.0f) || !std::isfinite(item.width) || !std::isfinite(item.height))
      return;
    if (auto ar = syn::aspect_ratio(a.aspect); ar && !a.aspect.empty()) item.aspect = *ar;
    item.opacity = ctx.opacity;
    item.transform = ctx.transform;
    add(std::move(item));
  }

  int depth_;
  DecodedImages own_decoded_;
  // Either the caller's cache or `own_decoded_`, so the reader must stay where it was made.
  DecodedImages* decoded_;
  RenderTree tree_;
  bool general_only_ = false;
  pugi::xml_document xml_;
  std::optional<plain_xml::Cursor> cursor_;
  // The root of the opened document; monostate until `open` succeeds.
  std::variant<std::monostate, DomNode, PlainNode> root_;
  Context root_ctx_;
  bool root_hidden_ = false;
  const Each* each_ = nullptr;
  // Written by `collect` and read right after it, for the element just collected.
  bool hidden_ = false;
  bool pending_fill_current_ = false;
  bool pending_stroke_current_ = false;
};

}  // namespace

// Maps the viewBox onto the viewport: box 0 0 100 50 into 200×200 with both alignments Mid gives
// scale 2 (meet) and ty (200−100)/2 = 50; with slice the scale is 4 and tx (200−400)/2 = −100.
Transform fit_box(float vx, float vy, float vw, float vh, AspectRatio aspect, float px, float py, float pw, float ph) {
  if (!(vw > 0.0f) || !(vh > 0.0f) || !std::isfinite(vw) || !std::isfinite(vh))
    return Transform::translate(px - vx, py - vy);
  float sx = pw / vw, sy = ph / vh;
  // When either alignment is None each axis scales on its own, stretching the box to fill.
  if (aspect.x != AspectRatio::Align::None && aspect.y != AspectRatio::Align::None) {
    const float s = aspect.slice ? std::max(sx, sy) : std::min(sx, sy);
    sx = sy = s;
  }
  auto offset = [](AspectRatio::Align align, float room) {
    switch (align) {
      case AspectRatio::Align::Mid: return room / 2.0f;
      case AspectRatio::Align::Max: return room;
      default: return 0.0f;
    }
  };
  const float tx = px + offset(aspect.x, pw - vw * sx) - vx * sx;
  const float ty = py + offset(aspect.y, ph - vh * sy) - vy * sy;
  return {sx, 0.0f, 0.0f, sy, tx, ty};
}

std::expected<RenderTree, Error> parse_svg(std::string_view text, DecodedImages* decoded) {
  return Reader(0, decoded).read(text);
}

// The string's bytes may serve as the parser's buffer and are unspecified afterwards.
std::expected<RenderTree, Error> parse_svg_in_place(std::string& text, DecodedImages* decoded) {
  return Reader(0, decoded).read_in_place(text.data(), text.size());
}

// Forces pugixml for this text and, through `nested_tree`, for every SVG image inside it.
std::expected<RenderTree, Error> parse_svg_general(std::string_view text, DecodedImages* decoded) {
  Reader reader(0, decoded);
  reader.general_only();
  return reader.read(text);
}

// Keeps the Reader on the heap so its address stays fixed while SvgItems is moved, as its
// `decoded_` may point into itself.
struct SvgItems::State {
  explicit State(DecodedImages* decoded) : reader(0, decoded) {}
  Reader reader;
};

SvgItems::SvgItems(std::unique_ptr<State> state) : state_(std::move(state)) {}
SvgItems::~SvgItems() = default;
SvgItems::SvgItems(SvgItems&&) noexcept = default;
SvgItems& SvgItems::operator=(SvgItems&&) noexcept = default;

// Only opens the document; the text must outlive the later `read`, which does the walk.
std::expected<SvgItems, Error> SvgItems::open_in_place(std::string& text, DecodedImages* decoded) {
  auto state = std::make_unique<State>(decoded);
  if (auto opened = state->reader.open(text, text.data()); !opened) return std::unexpected(std::move(opened.error()));
  return SvgItems(std::move(state));
}

float SvgItems::width() const noexcept { return state_->reader.width(); }
float SvgItems::height() const noexcept { return state_->reader.height(); }

// Callable once, on an rvalue: after the walk the reader, its parsed document and any cache it
// owns are freed.
void SvgItems::read(const std::function<void(const RenderTree&, const Item&)>& each) && {
  state_->reader.walk(each);
  state_.reset();
}

}  // namespace tavrendol::export_::pdf
