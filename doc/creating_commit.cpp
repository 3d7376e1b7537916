#include "doc/commit.hpp"
#include "doc/document.hpp"

namespace tavrendol::doc::document {

namespace {

template <class Op, class Map>
void push_creations(commit::CommitBuilder& builder, const Map& map) {
  for (const auto& [id, record] : map) builder.push(Op{id, opcode::Create<typename Op::Record>{*record}});
}

}  // namespace

std::optional<Commit> Document::creating_commit(std::string label) const {
  commit::CommitBuilder builder(std::move(label));
  builder.ops.reserve(content_->assets.size() + content_->blocks.size() + content_->pins.size() +
                      content_->routes.size() + content_->route_labels.size() + content_->texts.size() +
                      content_->areas.size() + content_->images.size() + 2);
  for (const auto& [digest, asset] : content_->assets) builder.push(opcode::AssetOp{digest, asset});
  push_creations<opcode::BlockOp>(builder, content_->blocks);
  push_creations<opcode::PinOp>(builder, content_->pins);
  push_creations<opcode::RouteOp>(builder, content_->routes);
  push_creations<opcode::RouteLabelOp>(builder, content_->route_labels);
  push_creations<opcode::TextOp>(builder, content_->texts);
  push_creations<opcode::AreaOp>(builder, content_->areas);
  push_creations<opcode::ImageOp>(builder, content_->images);
  if (!name().empty()) builder.push(opcode::DocumentUpdate{opcode::document_update::SetName{name()}});
  if (!top().is_none()) builder.push(opcode::DocumentUpdate{opcode::document_update::SetTop{top()}});
  return std::move(builder).seal();
}

}  // namespace tavrendol::doc::document
