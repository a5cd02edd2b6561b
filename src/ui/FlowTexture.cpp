#include "ui/FlowTexture.h"

#include "engine/GameObject.h"
#include "ui/LazyTexture.h"
#include "ui/WidgetShaderMgr.h"

namespace quillon {

void FlowTexture::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("mUvStart", &FlowTexture::mUvStart)
        .Field("mUvSpeed", &FlowTexture::mUvSpeed)
        .Field("mUvXMax", &FlowTexture::mUvXMax)
        .Field("mTimeInteval", &FlowTexture::mTimeInteval);
}

engine::Material* FlowTexture::CreateMaterial() {
    engine::Shader* shader = WidgetShaderMgr::Load(kShader, false);
    if (!shader) return nullptr;
    auto* m = engine::Object::Create<engine::Material>("FlowLight", shader);
    m->SetTexture(kFlowLightTex, gFLOWLIGHT.get());
    return m;
}

void FlowTexture::Awake() {
    // A script may have asked for the picture (RetryTexture) before the object woke.
    if (!mCurMaterial) mCurMaterial = CreateMaterial();
    if (auto* widget = GetComponent<LazyTexture>()) {
        // After the callbacks already there; the widget may outlive this component.
        const engine::Ref<FlowTexture> self(this);
        widget->set_onRender([before = widget->onRender(), self](engine::Material* mat) {
            if (before) before(mat);
            if (FlowTexture* flow = self.get()) flow->UpdateMaterial(mat);
        });
        if (mCurMaterial) widget->set_material(mCurMaterial.get());
    }
    mUvAdd = 0;
    mIsPlaying = true;
}

void FlowTexture::UpdateMaterial(engine::Material* mat) {
    if (!mat) return;
    if (!mIsPlaying) {
        mat->SetFloat(kIsOpenFlowLight, 0);
        return;
    }
    mUvAdd += mUvSpeed;
    mat->SetFloat(kFlowLightOffset, mUvAdd + mUvStart);
    mat->SetFloat(kIsOpenFlowLight, 1);
    if (mUvAdd >= mUvXMax) {
        mIsPlaying = false;
        mat->SetFloat(kIsOpenFlowLight, 0);
        Invoke([this] { PlayOnceAgain(); }, mTimeInteval);
    }
}

void FlowTexture::PlayOnceAgain() {
    mUvAdd = 0;
    mIsPlaying = true;
}

void FlowTexture::RetryTexture() {
    auto* widget = GetComponent<LazyTexture>();
    if (!widget) return;
    if (!mCurMaterial) mCurMaterial = CreateMaterial();
    if (engine::Material* m = mCurMaterial.get()) m->SetTexture(kMainTex, widget->mainTexture());
}

void FlowTexture::OnDetaching() {
    Behaviour::OnDetaching();
    // Every destruction comes here, also of a component that never woke. A widget that
    // stays and still draws with the material takes it over; otherwise nothing draws with
    // it any more, and nothing else would ever destroy it.
    engine::Material* material = mCurMaterial.get();
    mCurMaterial.reset();
    if (!material) return;
    if (auto* widget = GetComponent<LazyTexture>(); widget && widget->material() == material) {
        widget->AdoptMaterial(material);
    } else {
        engine::Object::DestroyImmediate(material);
    }
}

}  // namespace quillon
