/*
 * Keeps one scroll view and content view across models: restartFor swaps the model and hands back
 * an emptied content view, the caller fills it, then setContentSize fits it to what was added.
 */
#include "webexport/ModelEditorPane.h"

#include "ui/FrameFlags.h"
#include "ui/ScrollView.h"
#include "webexport/MBHTMLModel.h"

namespace orvel {

ModelEditorPane::ModelEditorPane(View* host)
    : m_host(host)
{
    if (m_host)
        m_host->retain();
}

ModelEditorPane::~ModelEditorPane()
{
    if (m_model)
        m_model->release();
    if (m_host)
        m_host->release();
}

View* ModelEditorPane::restartFor(MBHTMLModel* model)
{
    // Retained before the old one is released, so passing the model already shown cannot free it.
    model->retain();
    if (m_model)
        m_model->release();
    m_model = model;
    if (!m_scroll && m_host) {
        Rectangle host = m_host->frame();
        m_scroll = new ScrollView;
        m_scroll->setFrame({ 0, 0, host.right - host.left, host.bottom - host.top });
        m_scroll->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
        m_scroll->link(m_host);
        m_content = new View;
        m_content->link(m_scroll);
    }
    if (m_content)
        m_content->deleteAllSubViews();
    return m_content;
}

void ModelEditorPane::setContentSize(float width, float height)
{
    // The content and scroll views are made together, so this test covers both.
    if (!m_content)
        return;
    m_content->setFrame({ 0, 0, width, height });
    m_scroll->calibrate();
}

} // namespace orvel
