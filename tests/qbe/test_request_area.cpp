// The request area reused frame after frame: the object it puts back in place
// must be, byte for byte, the one a new area builds from the same frame.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/CQBEInterface.h"
#include "tests/qbe/QbeHandFrames.h"

namespace {

// An area in zeroed storage, so that the padding of the objects it builds is
// zero too and whole objects compare byte for byte.
class ZeroedArea {
public:
    // The storage is allocated at the area's own alignment, which can be stricter than what plain
    // operator new gives.
    ZeroedArea()
        : mStorage(static_cast<unsigned char*>(::operator new(sizeof(QbeRequestArea), std::align_val_t{alignof(QbeRequestArea)})))
    {
        // The zeroing has to come before the construction below: done afterwards it would wipe the
        // constructed area.
        std::memset(mStorage, 0, sizeof(QbeRequestArea));
        mArea = new (mStorage) QbeRequestArea();
    }
    ~ZeroedArea()
    {
        // An object made by placement new has to be destroyed by hand, and before its storage
        // goes. The release names the same alignment as the allocation, as aligned operator new
        // requires.
        mArea->~QbeRequestArea();
        ::operator delete(mStorage, std::align_val_t{alignof(QbeRequestArea)});
    }
    // A copy would share the storage and release it a second time.
    ZeroedArea(const ZeroedArea&) = delete;
    ZeroedArea& operator=(const ZeroedArea&) = delete;
    QbeRequestArea& operator*() { return *mArea; }
    QbeRequestArea* operator->() { return mArea; }

private:
    unsigned char* mStorage;
    QbeRequestArea* mArea;
};

// The fields of one provider open frame. An empty password, ticket, keyData or encrypted leaves
// that item out of the frame altogether, while the other texts are written even when empty.
struct Open {
    std::string provider = "prov";
    std::u16string login = u"alice";
    std::string password;
    std::string application = "app";
    std::string plugin = "plug";
    std::string ticket;
    uint32_t authType = 0;
    std::string keyData;
    std::string encrypted;
    uint32_t fixed = 124;
};

Open make(std::string provider, std::u16string login, std::string password, std::string application = "app",
          std::string plugin = "plug", std::string ticket = "", uint32_t authType = 0, std::string keyData = "",
          std::string encrypted = "", uint32_t fixed = 124)
{
    return Open{provider, login, password, application, plugin, ticket, authType, keyData, encrypted, fixed};
}

HandFrame openFrame(const Open& o)
{
    HandFrame f(3, o.fixed);
    f.word(32, 77);
    f.text(36, o.provider);
    // The count is one more than the login's length: 6 for "alice", 1 for an empty login.
    f.wide(52, o.login, static_cast<uint32_t>(o.login.size() + 1));
    if (!o.password.empty()) f.bytes(68, o.password);
    f.words(76, {0xFFFFFFFF, 0, 0xFFFFFFFF, 1, 0xFFFFFFFF, 0xFFFFFFFF}, 24);
    f.text(88, o.application);
    f.text(108, o.plugin);
    f.word(120, 0xFFFFFFFF);
    if (!o.ticket.empty()) f.text(124, o.ticket);
    f.word(132, o.authType);
    if (!o.keyData.empty()) f.bytes(140, o.keyData);
    if (!o.encrypted.empty()) f.bytes(148, o.encrypted);
    return f;
}

HandFrame closeFrame()
{
    HandFrame f(9, 4);
    f.word(32, 5);
    return f;
}

// Two areas without an object do not count as equal. The size must be that of the concrete class
// both hold, since memcmp covers padding and leftovers behind a string's end as well.
bool sameBytes(const QbeRequestArea& a, const QbeRequestArea& b, size_t size)
{
    return a.object() && b.object() && std::memcmp(a.object(), b.object(), size) == 0;
}

// What a client's frame handler might do to the request it was given:
// write through the raw pointers, past the lengths and after a NUL.
void scribble(QbeRequestArea& area)
{
    auto* r = area.as<CCtiApiProviderOpenRequest>();
    if (!r) return;
    std::memcpy(r->mPassword.get() + 500, "raw-password", 12);
    char* ticket = r->mSingleSignOnTicket;
    // Ten bytes, the NUL and nine characters: "ticket" becomes "t", a NUL and "after-nul", so as a
    // string it reads "t" while the rest lies hidden behind it.
    std::memcpy(ticket + 1, "\0after-nul", 10);
    std::memcpy(r->mEncryptedSingleSignOnData.get() + 12000, "tail", 4);
    wchar_t* login = r->mLoginId;
    login[120] = L'Z';
    std::memcpy(static_cast<char*>(r->mPluginName) + 200, "plugin-tail", 11);
}

TEST(QbeRequestArea, ReusedObjectIsByteEqualToANewAreasAfterEveryFrame)
{
    const std::string longText(250, 'L');
    // The order matters, as each step has to clear what the one before left: 250-character names
    // come before one-character ones, raw writes before "bob" and "dave", and a close request
    // before the area goes back to an open one.
    struct Step {
        const char* what;
        Open open;
        bool close;
        bool scribbleAfter;
    } steps[] = {
        {"everything long",
         make(longText, std::u16string(128, u'w'), std::string(1000, 'p'), longText, longText, std::string(8000, 't'), 3,
              std::string(1024, 'k'), std::string(12288, 'e')),
         false, false},
        {"short after long", make("p", u"a", "x", "a", "b", "t", 3, "k", "e"), false, false},
        {"user name login", make("prov", u"alice", "pw"), false, true},
        {"after raw writes", make("prov", u"bob", "secret-pw"), false, false},
        {"single sign-on", make("prov", u"carol", "", "app", "plug", "ticket", 1), false, true},
        {"refused auth type", make("prov", u"dave", "pw", "app", "plug", "", 4), false, false},
        {"oversized fixed part", make("prov", u"erin", "pw", "app", "plug-name", "", 0, "", "", 200), false, false},
        {"another class", Open(), true, false},
        {"back to open", make("prov", u"frank", "pw", "app", "plug", "", 0, "kd"), false, false},
        {"empty items", make("", u"", "", "", ""), false, false},
    };
    // The codec is kept across the steps like the area, so state carried over in either would show
    // against the fresh pair.
    CQBEInterface reusedCodec;
    ZeroedArea reused;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        HandFrame f = s.close ? closeFrame() : openFrame(s.open);
        CQBEInterface freshCodec;
        ZeroedArea fresh;
        const uint32_t got = reusedCodec.Parse(f.data(), f.size(), *reused);
        // The results are compared with each other, not with a fixed value, so a refused frame
        // must be refused alike by both.
        EXPECT_EQ(got, freshCodec.Parse(f.data(), f.size(), *fresh));
        // The size and the casts below rely on both areas holding the same class.
        ASSERT_EQ(reused->objectId(), fresh->objectId());
        const size_t size = s.close ? sizeof(CCtiApiProviderCloseRequest) : sizeof(CCtiApiProviderOpenRequest);
        EXPECT_TRUE(sameBytes(*reused, *fresh, size));
        if (!s.close) {
            EXPECT_TRUE(*reused->as<CCtiApiProviderOpenRequest>() == *fresh->as<CCtiApiProviderOpenRequest>());
        }
        // Done after the comparison and on the reused area only, so that the next step's frame has
        // to remove it.
        if (s.scribbleAfter) scribble(*reused);
    }
}

// The same check without a codec: emplacing the class the area already holds must undo both the
// assigned fields and the raw writes.
TEST(QbeRequestArea, PutBackInPlaceEqualsANewObjectAfterRawWrites)
{
    ZeroedArea area;
    auto& open = area->emplace<CCtiApiProviderOpenRequest>();
    open.mProviderName = "provider";
    open.mPassword.set(reinterpret_cast<const unsigned char*>("hunter2"), 7);
    open.mSingleSignOnTicket = "ticket";
    open.mApiRequestID = 12;
    open.mProviderEventFilter.bAutoCallPickupEnabledNotify = false;
    scribble(*area);

    auto& again = area->emplace<CCtiApiProviderOpenRequest>();
    // The same address shows the object was put back where it stood; from here on both references
    // name the reset object.
    ASSERT_EQ(&again, &open);
    ZeroedArea fresh;
    fresh->emplace<CCtiApiProviderOpenRequest>();
    EXPECT_TRUE(sameBytes(*area, *fresh, sizeof(CCtiApiProviderOpenRequest)));
    EXPECT_STREQ(again.apiObjectName(), "ProviderOpenRequest");
    EXPECT_EQ(again.apiObjectID(), CtiApiObjectID_ProviderOpenRequest);
}

}  // namespace
