// A host of the engine in brief: opens a session on a document text, runs one
// frame with the shell's events, reads the view and takes the SVG export the
// frame hands out.

#include <chrono>
#include <cstdio>
#include <utility>
#include <variant>
#include <vector>

#include "doc/json/document.hpp"
#include "doc/repo.hpp"
#include "kernel/frame.hpp"
#include "store/facade/doc.hpp"
#include "text/shaper.hpp"

int main() {
  using namespace tavrendol;
  // The session: the document text folded into a history kept in memory.
  auto document = doc::json::read_document(R"({"version":3,"blocks":{"b1":{"title":{"name":"Adder"},
      "rect":{"top_left":{"x":0,"y":0},"size":{"w":8,"h":4}}}}})");
  if (!document) {
    std::fprintf(stderr, "%s\n", document.error().text().c_str());
    return 1;
  }
  std::vector<doc::Commit> commits;
  if (auto opened = document->creating_commit("Opened")) commits.push_back(std::move(*opened));
  auto repo = doc::Repo::folding(commits);
  if (!repo) {
    std::fprintf(stderr, "%s\n", repo.error().message().c_str());
    return 1;
  }
  kernel::Session session =
      kernel::Session::opening(store::facade::Doc::shelved(std::move(*repo)), store::record::Identity::from_environment());
  text::Shaper text(paint::FaceIndex::Roboto);

  // One frame: the shell's clock, its canvas, a pointer move and a request for the SVG of the scope on view.
  std::vector<kernel::Event> events{kernel::event::Tick{.now = std::chrono::milliseconds{16}},
                                    kernel::event::Canvas{{{0, 0}, {800, 600}}},
                                    kernel::event::Pointer{.kind = 0, .x = 400, .y = 300},
                                    kernel::event::Action{tools::action::Export{.format = 0}}};
  const kernel::View view = kernel::kernel(session, std::move(events), text);

  // The view: what to draw (screen pixels), what to hand out, and when to run the next frame (view.repaint).
  std::printf("%s: %zu drawing operations\n", view.title.c_str(), view.ops.size());
  for (const kernel::Handoff& handoff : view.handoffs)
    if (const auto* file = std::get_if<kernel::handoff::File>(&handoff.value))
      if (const auto* svg = std::get_if<kernel::exported::Svg>(&file->content))
        std::printf("exported %zu bytes of SVG\n", svg->text.size());
}
