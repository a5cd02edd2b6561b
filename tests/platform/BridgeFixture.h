// The toolkit fixture with the host stand-ins put back around each test, the device id
// and consent flag restored, and every event raised on the bus recorded with its texts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ToolkitFixture.h"
#include "app/GameAppVers.h"
#include "app/GameGlobal.h"
#include "host/HostActivity.h"
#include "host/IcmpSocket.h"
#include "host/NameResolver.h"
#include "host/SocialSdk.h"
#include "platform/iap.h"
#include "ui/OrlUI2DParent.h"

namespace platformtest {

struct Event {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const Event&) const = default;
};

// Lets a failed comparison print events readably: two arguments give NAME("a", "b"), none gives
// NAME().
inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    out << e.name << "(";
    for (size_t i = 0; i < e.args.size(); ++i) out << (i ? ", " : "") << '"' << e.args[i] << '"';
    return out << ")";
}

class BridgeTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        host::HostActivity::Reset();
        host::SocialSdk::Reset();
        host::NameResolver::Reset();
        // Tests overwrite this static id, so the value found here is kept for TearDown.
        savedDeviceId = quillon::iap::device_id;
        quillon::GameGlobal::IsEEA = 0;
        observer = quillon::OrlUI2DParent::AddObserver(
            [this](std::string_view name, std::span<const quillon::FWArg> args) {
                // The name and arguments arrive as views, so their texts are copied into strings
                // that stay valid after the callback returns.
                Event e{std::string(name), {}};
                for (const quillon::FWArg& a : args) e.args.emplace_back(a.asText());
                events.push_back(std::move(e));
            });
    }
    void TearDown() override {
        // The callback holds `this`, so it must leave the bus before the fixture dies.
        quillon::OrlUI2DParent::RemoveObserver(observer);
        player.reset();  // takes the bridge with it
        // The bridge is gone by now, and this static would otherwise still point at it in the next
        // test.
        quillon::iap::mInstance = nullptr;
        quillon::iap::device_id = savedDeviceId;
        quillon::GameGlobal::IsEEA = 0;
        quillon::GameAppVers::mRouteCfg = nullptr;
        quillon::qv_gameware::m_acct.clear();
        quillon::qv_gameware::nLookupWaitMs = 4000;
        host::IcmpSocket::privileged = true;
        host::HostActivity::Reset();
        host::SocialSdk::Reset();
        host::NameResolver::Reset();
        ToolkitTest::TearDown();
    }

    quillon::iap* Bridge() {
        quillon::iap::Init();
        return quillon::iap::instance();
    }
    void Frame() { player->Step(1.0f / 60.0f); }
    // The bytes of the receipt file as stored.
    std::string Stored(const std::string& name) const { return Read(dir / "bill" / name); }
    bool HasBill(const std::string& name) const { return fs::exists(dir / "bill" / name); }

    std::vector<Event> events;
    int observer = 0;
    std::string savedDeviceId;
};

}  // namespace platformtest
