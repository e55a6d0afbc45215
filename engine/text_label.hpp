#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A UTF-8 text drawn in its object's layout rectangle; "\n" breaks lines, and lines wider than
// the rectangle wrap at word boundaries. The backend renders it with a Korean-capable font at
// `fontSize` canvas units, or smaller when the wrapped lines would not fit the rectangle's height
// (one line may stand out of a rectangle drawn tight around its letters).
class TextLabel : public Component {
  public:
    TextLabel() : Component(Kind::Text) {}

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // The size the text is drawn at: the size set, or the scene's minimum when that is larger.
    float fontSize() const;
    void setFontSize(float size);
    Color color() const { return color_; }
    void setColor(Color color);
    HAlign horizontalAlign() const { return hAlign_; }
    VAlign verticalAlign() const { return vAlign_; }
    void setAlignment(HAlign h, VAlign v);
    // A ring of `width` canvas units in `color` drawn around the glyphs, under them, so the text
    // reads over any background; width 0 (the default) draws none. The colour's alpha is
    // multiplied by the label's own alpha, so the outline fades with the text.
    void setOutline(Color color, float width);
    Color outlineColor() const { return outlineColor_; }
    float outlineWidth() const { return outlineWidth_; }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    std::string text_;
    float fontSize_ = 40.0f;
    Color color_ = Color::black();
    HAlign hAlign_ = HAlign::Center;
    VAlign vAlign_ = VAlign::Middle;
    Color outlineColor_ = Color::black();
    float outlineWidth_ = 0.0f;
};

}  // namespace engine
