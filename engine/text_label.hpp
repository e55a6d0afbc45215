#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A UTF-8 text drawn in its object's layout rectangle; "\n" breaks lines. The backend renders it
// with a Korean-capable font at `fontSize` canvas units.
class TextLabel : public Component {
  public:
    TextLabel() : Component(Kind::Text) {}

    const std::string& text() const { return text_; }
    void setText(std::string text);
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    Color color() const { return color_; }
    void setColor(Color color);
    HAlign horizontalAlign() const { return hAlign_; }
    VAlign verticalAlign() const { return vAlign_; }
    void setAlignment(HAlign h, VAlign v);

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    std::string text_;
    float fontSize_ = 40.0f;
    Color color_ = Color::black();
    HAlign hAlign_ = HAlign::Center;
    VAlign vAlign_ = VAlign::Middle;
};

}  // namespace engine
