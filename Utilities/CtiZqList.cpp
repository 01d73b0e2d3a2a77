#include "Utilities/CtiZqList.h"

#include <algorithm>

CtiZqList::CtiZqList(const std::list<CtiZqNode>& nodes, SdlNodeId highestPriorityNode)
    : mHighestPriorityNode(highestPriorityNode), mZqList(nodes)
{
    mCurrentNode = GetFirstActive();
}

std::list<CtiZqNode>::iterator CtiZqList::find(SdlNodeId node)
{
    return std::find_if(mZqList.begin(), mZqList.end(), [node](const CtiZqNode& n) { return n.mNode == node; });
}

std::list<CtiZqNode>::const_iterator CtiZqList::find(SdlNodeId node) const
{
    return std::find_if(mZqList.begin(), mZqList.end(), [node](const CtiZqNode& n) { return n.mNode == node; });
}

void CtiZqList::SetHighestPriorityNode(SdlNodeId node)
{
    mHighestPriorityNode = node;
    auto it = find(node);
    if (it == mZqList.end()) return;
    bool status = it->mStatus;
    mZqList.remove_if([node](const CtiZqNode& n) { return n.mNode == node; });
    mZqList.push_front(CtiZqNode{node, status});
}

bool CtiZqList::isAnyNodeActive() const
{
    return std::any_of(mZqList.begin(), mZqList.end(), [](const CtiZqNode& n) { return n.mStatus; });
}

SdlNodeId CtiZqList::GetFirstActive() const
{
    for (const CtiZqNode& n : mZqList)
        if (n.mStatus) return n.mNode;
    return 0;
}

bool CtiZqList::setAllNodesOutOfSvc()
{
    for (CtiZqNode& n : mZqList) n.mStatus = false;
    mCurrentNode = 0;
    return true;
}

int CtiZqList::NodeInSvc(SdlNodeId node)
{
    mCurrModify = false;
    int result = kCurrentUnchanged;
    auto it = find(node);
    if (it != mZqList.end()) {
        it->mStatus = true;
    } else {
        if (node == mHighestPriorityNode)
            mZqList.push_front(CtiZqNode{node, true});
        else
            mZqList.push_back(CtiZqNode{node, true});
        result = kNodeAdded;
    }
    if (mCurrentNode == 0) {
        mCurrentNode = node;
        mCurrModify = true;
        return kCurrentChanged;
    }
    return result;
}

// After node left service or the list: moves the current node if it was node.
int CtiZqList::currentLeft(SdlNodeId node)
{
    if (node != mCurrentNode) return kCurrentUnchanged;
    SdlNodeId next = GetFirstActive();
    if (next != 0) {
        mCurrentNode = next;
        mCurrModify = true;
        return kCurrentChanged;
    }
    mCurrentNode = 0;
    return kNoNodeInService;
}

int CtiZqList::NodeOutOfSvc(SdlNodeId node)
{
    mCurrModify = false;
    auto it = find(node);
    if (it == mZqList.end()) return kCurrentUnchanged;
    it->mStatus = false;
    return currentLeft(node);
}

int CtiZqList::RemoveNode(SdlNodeId node)
{
    mCurrModify = false;
    mZqList.remove_if([node](const CtiZqNode& n) { return n.mNode == node; });
    return currentLeft(node);
}

void CtiZqList::getNodesInService(std::list<SdlNodeId>& out) const
{
    out.clear();
    for (const CtiZqNode& n : mZqList)
        if (n.mStatus) out.push_back(n.mNode);
}

bool CtiZqList::CheckNodeInService(SdlNodeId node) const
{
    return find(node) != mZqList.end();
}

bool CtiZqList::IsNodeInService(SdlNodeId node) const
{
    auto it = find(node);
    return it != mZqList.end() && it->mStatus;
}
