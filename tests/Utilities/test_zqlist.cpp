// In-service transitions of the call-control node list.

#include <gtest/gtest.h>

#include "Utilities/CtiZqList.h"

namespace {
std::list<SdlNodeId> ids(const CtiZqList& list)
{
    std::list<SdlNodeId> out;
    for (const CtiZqNode& n : list.GetZqList()) out.push_back(n.mNode);
    return out;
}
}  // namespace

TEST(CtiZqList, ServiceTransitions)
{
    CtiZqList list;
    EXPECT_EQ(list.NodeInSvc(5), CtiZqList::kCurrentChanged);
    EXPECT_TRUE(list.isCurrModify());
    EXPECT_EQ(list.GetCurrentNode(), 5u);

    EXPECT_EQ(list.NodeInSvc(7), CtiZqList::kNodeAdded);
    EXPECT_FALSE(list.isCurrModify());
    EXPECT_EQ(ids(list), (std::list<SdlNodeId>{5, 7}));
    EXPECT_EQ(list.NodeInSvc(7), CtiZqList::kCurrentUnchanged);

    EXPECT_EQ(list.NodeOutOfSvc(7), CtiZqList::kCurrentUnchanged);   // not current
    EXPECT_EQ(list.NodeInSvc(7), CtiZqList::kCurrentUnchanged);
    EXPECT_EQ(list.NodeOutOfSvc(9), CtiZqList::kCurrentUnchanged);   // unknown: nothing added
    EXPECT_FALSE(list.CheckNodeInService(9));

    EXPECT_EQ(list.NodeOutOfSvc(5), CtiZqList::kCurrentChanged);
    EXPECT_EQ(list.GetCurrentNode(), 7u);
    EXPECT_TRUE(list.isCurrModify());
    EXPECT_EQ(list.NodeOutOfSvc(7), CtiZqList::kNoNodeInService);
    EXPECT_FALSE(list.isCurrModify());
    EXPECT_EQ(list.GetCurrentNode(), 0u);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.CheckNodeInService(5));
    EXPECT_FALSE(list.IsNodeInService(5));

    EXPECT_EQ(list.NodeInSvc(5), CtiZqList::kCurrentChanged);
    EXPECT_EQ(list.GetCurrentNode(), 5u);
    EXPECT_EQ(list.RemoveNode(5), CtiZqList::kNoNodeInService);
    EXPECT_EQ(ids(list), (std::list<SdlNodeId>{7}));
}

TEST(CtiZqList, HighestPriorityNodeGoesFirst)
{
    CtiZqList list(7);
    list.NodeInSvc(5);
    list.NodeInSvc(7);
    EXPECT_EQ(ids(list), (std::list<SdlNodeId>{7, 5}));
    EXPECT_EQ(list.GetCurrentNode(), 5u);

    list.NodeInSvc(9);
    list.NodeOutOfSvc(9);
    list.SetHighestPriorityNode(9);
    EXPECT_EQ(ids(list), (std::list<SdlNodeId>{9, 7, 5}));
    EXPECT_FALSE(list.IsNodeInService(9));
    list.SetHighestPriorityNode(11);
    EXPECT_EQ(ids(list), (std::list<SdlNodeId>{9, 7, 5}));
    EXPECT_EQ(list.GetHighestPriorityNode(), 11u);

    std::list<SdlNodeId> inService;
    list.getNodesInService(inService);
    EXPECT_EQ(inService, (std::list<SdlNodeId>{7, 5}));
    EXPECT_TRUE(list.setAllNodesOutOfSvc());
    EXPECT_EQ(list.GetCurrentNode(), 0u);
    list.getNodesInService(inService);
    EXPECT_TRUE(inService.empty());

    CtiZqList fromList({{3, false}, {4, true}}, 3);
    EXPECT_EQ(fromList.GetCurrentNode(), 4u);
    EXPECT_FALSE(fromList.isCurrModify());
}
