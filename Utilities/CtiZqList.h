#pragma once
// The call-control nodes that can serve a process, in preference order, each
// with its in-service flag, plus the node in use and the preferred node.

#include <cstdint>
#include <list>

typedef uint32_t SdlNodeId;

struct CtiZqNode {
    SdlNodeId mNode = 0;
    bool mStatus = false;

    bool operator==(const CtiZqNode&) const = default;
};

class CtiZqList {
public:
    // Results of the service changes.
    enum {
        kCurrentUnchanged = 0,
        kCurrentChanged = 1,
        kNodeAdded = 2,
        kNoNodeInService = 3,
    };

    CtiZqList() = default;
    explicit CtiZqList(SdlNodeId highestPriorityNode) : mHighestPriorityNode(highestPriorityNode) {}
    CtiZqList(const std::list<CtiZqNode>& nodes, SdlNodeId highestPriorityNode);

    void SetHighestPriorityNode(SdlNodeId node);
    void SetCurrentNode(SdlNodeId node) { mCurrentNode = node; }
    SdlNodeId GetCurrentNode() const { return mCurrentNode; }
    SdlNodeId GetHighestPriorityNode() const { return mHighestPriorityNode; }
    std::list<CtiZqNode> GetZqList() const { return mZqList; }
    bool isCurrModify() const { return mCurrModify; }
    void SetCurrModify(bool on) { mCurrModify = on; }

    bool isEmpty() const { return !isAnyNodeActive(); }
    bool isAnyNodeActive() const;
    SdlNodeId GetFirstActive() const;
    bool setAllNodesOutOfSvc();

    int NodeInSvc(SdlNodeId node);
    int NodeOutOfSvc(SdlNodeId node);
    int RemoveNode(SdlNodeId node);

    void getNodesInService(std::list<SdlNodeId>& out) const;
    bool CheckNodeInService(SdlNodeId node) const;
    bool IsNodeInService(SdlNodeId node) const;

private:
    std::list<CtiZqNode>::iterator find(SdlNodeId node);
    std::list<CtiZqNode>::const_iterator find(SdlNodeId node) const;
    int currentLeft(SdlNodeId node);

    bool mCurrModify = false;
    SdlNodeId mHighestPriorityNode = 0;
    SdlNodeId mCurrentNode = 0;
    std::list<CtiZqNode> mZqList;
};
