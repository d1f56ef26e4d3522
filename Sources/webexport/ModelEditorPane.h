#pragma once

namespace orvel {

class MBHTMLModel;
class ScrollView;
class View;

// The scrolled area of one of the model editor's tables: keeps the shown model (retained) and,
// made on first use, a scroll view filling the host view with the content view inside it.
class ModelEditorPane {
public:
    // `host` is retained.
    explicit ModelEditorPane(View* host);
    ~ModelEditorPane();
    ModelEditorPane(const ModelEditorPane&) = delete;
    ModelEditorPane& operator=(const ModelEditorPane&) = delete;

    // Makes `model` the shown one and empties the content view, made first when needed; null
    // without a host.
    View* restartFor(MBHTMLModel* model);
    // Sizes the content view to what it now holds and lets the scroll bars follow.
    void setContentSize(float width, float height);

    MBHTMLModel* model() const { return m_model; }
    View* content() const { return m_content; }

private:
    MBHTMLModel* m_model { nullptr };
    View* m_host { nullptr };
    ScrollView* m_scroll { nullptr };
    View* m_content { nullptr };
};

} // namespace orvel
