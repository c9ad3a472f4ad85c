#pragma once
// CLinkedList<T>: a doubly linked list {head, tail, count} of nodes {value, previous,
// next}. The list owns its nodes, not what their values point to.
// Thread: the owner's.

#include <cassert>
#include <utility>

template <typename T>
class CLinkedList {
public:
    struct SNode {
        T m_value;
        SNode* m_pPrev = nullptr;
        SNode* m_pNext = nullptr;

    private:
        friend class CLinkedList;
        SNode(T value, const CLinkedList* pList) : m_value(std::move(value)), m_pList(pList) {}
        // The list that made the node, so a node of another list is never unlinked here.
        const CLinkedList* m_pList;
    };

    CLinkedList() = default;
    CLinkedList(const CLinkedList&) = delete;
    CLinkedList& operator=(const CLinkedList&) = delete;
    ~CLinkedList() { (void)RemoveAll(); }

    SNode* GetHead() const { return m_pHead; }
    SNode* GetTail() const { return m_pTail; }
    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Links a new node after the tail; returns it.
    SNode* Append(T value)
    {
        SNode* pNode = new SNode(std::move(value), this);
        pNode->m_pPrev = m_pTail;
        if (m_pTail)
            m_pTail->m_pNext = pNode;
        else
            m_pHead = pNode;
        m_pTail = pNode;
        ++m_nCount;
        return pNode;
    }

    // Unlinks and frees the node, and with bRemoveFollowing every node after it.
    // 0 for a null node (or one that is not this list's), else 1.
    int Remove(SNode* pNode, bool bRemoveFollowing = false)
    {
        if (!pNode)
            return 0;
        assert(pNode->m_pList == this && "CLinkedList::Remove of another list's node");
        if (pNode->m_pList != this)
            return 0;
        if (bRemoveFollowing) {
            while (m_pTail != pNode)
                Unlink(m_pTail);
        }
        Unlink(pNode);
        return 1;
    }

    // Removes every node; an empty list stays empty. Always 1.
    int RemoveAll()
    {
        if (m_pHead)
            Remove(m_pHead, true);
        return 1;
    }

private:
    void Unlink(SNode* pNode)
    {
        if (pNode->m_pPrev)
            pNode->m_pPrev->m_pNext = pNode->m_pNext;
        else
            m_pHead = pNode->m_pNext;
        if (pNode->m_pNext)
            pNode->m_pNext->m_pPrev = pNode->m_pPrev;
        else
            m_pTail = pNode->m_pPrev;
        --m_nCount;
        delete pNode;
    }

    SNode* m_pHead = nullptr;
    SNode* m_pTail = nullptr;
    int m_nCount = 0;
};
