#pragma once
// A canvas of 800 x 500 pixels over the default 800 x 500 view box, so floor units are pixels
// (scale 1, origin at the canvas's top-left corner) until a test zooms or pans.

#include "ui/canvas/canvas_state.hpp"
#include "ui/paint/recording_painter.hpp"
#include "util/uuid.hpp"

#include <stdexcept>
#include <vector>

namespace plantora::testing {

inline drawing::Element rect_element(std::string id, float x, float y, float w, float h) {
  drawing::Element e;
  e.id = id;
  e.name = id;
  e.shape = drawing::Rect{x, y, w, h};
  e.style.stroke_width = 2.0f;
  return e;
}

inline drawing::Element shape_element(std::string id, drawing::Shape shape) {
  drawing::Element e;
  e.id = id;
  e.name = id;
  e.shape = std::move(shape);
  e.style.stroke_width = 2.0f;
  return e;
}

struct CanvasFixture {
  document::Floor floor{"ground", "Ground Floor"};
  ui::CanvasState state;
  ui::CanvasSettings settings;
  drawing::History history;
  ui::RecordingPainter painter;
  util::SequenceUuidSource uuids;
  ui::ScreenRect rect{{0.0f, 0.0f}, {800.0f, 500.0f}};

  CanvasFixture() {
    state.uuids = &uuids;
    settings.snap_to_grid = false;
    settings.snap_to_elements = false;
  }

  // One frame with this input; the painter keeps only this frame's calls.
  void frame(const ui::InputFrame& in = {}) {
    painter.ops.clear();
    state.show(rect, in, painter, floor, settings, history);
  }

  static ui::InputFrame hover(ui::Vec2 p) {
    ui::InputFrame in;
    in.hovered = true;
    in.hover_pos = p;
    return in;
  }
  void click(ui::Vec2 p, bool shift = false) {
    ui::InputFrame in = hover(p);
    in.clicked = true;
    in.interact_pos = p;
    in.shift = shift;
    frame(in);
  }
  void secondary_click(ui::Vec2 p) {
    ui::InputFrame in = hover(p);
    in.secondary_clicked = true;
    in.interact_pos = p;
    frame(in);
  }
  // A drag from `from` through each point of `path`, released at the last one.
  void drag(ui::Vec2 from, const std::vector<ui::Vec2>& path, bool shift = false) {
    ui::InputFrame start = hover(from);
    start.drag_started = start.dragged = true;
    start.interact_pos = from;
    start.shift = shift;
    frame(start);
    ui::Vec2 at = from;
    for (ui::Vec2 p : path) {
      ui::InputFrame move = hover(p);
      move.dragged = true;
      move.drag_delta = p - at;
      move.interact_pos = p;
      move.shift = shift;
      frame(move);
      at = p;
    }
    ui::InputFrame stop = hover(at);
    stop.drag_stopped = true;
    stop.interact_pos = at;
    stop.shift = shift;
    frame(stop);
  }
  void drag(ui::Vec2 from, ui::Vec2 to, bool shift = false) {
    drag(from, std::vector<ui::Vec2>{to}, shift);
  }

  drawing::Element& element(const std::string& id) {
    for (auto& e : floor.elements) {
      if (e.id == id) {
        return e;
      }
    }
    throw std::out_of_range(id);
  }
};

} // namespace plantora::testing
