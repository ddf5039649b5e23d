#pragma once
// The command target of the drawing tools. Its first field is the armed tool.

class CSlateDoc;

class CSlateCmd {
public:
    explicit CSlateCmd(CSlateDoc* doc) : m_pDoc(doc) {}

    int m_nTool = -1; // identifier of the armed tool command, -1 when none

    bool IsArmed() const { return m_nTool != -1; }
    void Disarm() { m_nTool = -1; }
    CSlateDoc* GetDocument() const { return m_pDoc; }

private:
    CSlateDoc* m_pDoc;
};
