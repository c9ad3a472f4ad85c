/*
 * Advances an object's position, rotation, scale and alpha by elapsed milliseconds and builds its
 * world matrix from them. Within one Update the behaviours first steer velocities or values,
 * Integrate then moves the object, and the post step corrects the outcome. They run in list order
 * and write the motion's public fields directly, so a later one works on what an earlier one left.
 * A phase mask and a blocking flag summarise the list, and every change to the list must keep them
 * in step with it. Behaviours that report themselves finished leave at the end of an Update they
 * ran in.
 */
#include "ui/render3d/DXMotion.h"

#include <algorithm>
#include <cmath>

namespace {

D3DXVECTOR3 Minus(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DXVECTOR3 Times(const D3DXVECTOR3& v, float f)
{
    return {v.x * f, v.y * f, v.z * f};
}

void AddTo(D3DXVECTOR3& v, const D3DXVECTOR3& d)
{
    v.x += d.x;
    v.y += d.y;
    v.z += d.z;
}

float Length(const D3DXVECTOR3& v)
{
    return D3DXVec3Length(&v);
}

// One absolute tolerance serves scene units, radians, scale and alpha alike.
constexpr float kPoseTolerance = 1e-4F;

bool IsNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::abs(a.x - b.x) <= kPoseTolerance && std::abs(a.y - b.y) <= kPoseTolerance &&
           std::abs(a.z - b.z) <= kPoseTolerance;
}

} // namespace

// Rotations are compared as plain numbers, so a full turn apart counts as different. The alpha is
// compared even when neither pose has it in use.
bool SDXPose::IsNear(const SDXPose& other) const
{
    return ::IsNear(position, other.position) && ::IsNear(rotation, other.rotation) &&
           std::abs(fScale - other.fScale) <= kPoseTolerance && bAlphaInUse == other.bAlphaInUse &&
           std::abs(fAlpha - other.fAlpha) <= kPoseTolerance;
}

CDXMotion::CDXMotion(const CDXMotion& other)
{
    CopyFrom(other);
}

CDXMotion& CDXMotion::operator=(const CDXMotion& other)
{
    // CopyFrom resets this object first, so copying from itself would lose the behaviours before
    // they could be cloned.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CDXMotion::~CDXMotion() = default;

void CDXMotion::CopyFrom(const CDXMotion& other)
{
    // Reset also clears m_bAlphaInUse, which is left out of the copying below although the alpha
    // value is taken over. A cloned alpha behaviour sets the flag again once it steps.
    Reset();
    m_position = other.m_position;
    m_velocity = other.m_velocity;
    m_angularVelocity = other.m_angularVelocity;
    m_rotation = other.m_rotation;
    m_fScale = other.m_fScale;
    m_fScaleRate = other.m_fScaleRate;
    m_fAlpha = other.m_fAlpha;
    m_fMaxSpeed = other.m_fMaxSpeed;
    m_bSpeedLimit = other.m_bSpeedLimit;
    for (const auto& spBehaviour : other.m_aBehaviours)
        m_aBehaviours.push_back(spBehaviour->Clone());
    Recount();
}

// Rebuilds both summaries from nothing, which a removal needs because another behaviour may still
// hold the same phase bit. A damping (4) and a glide (2 | 8) together give 14.
void CDXMotion::Recount()
{
    m_nPhases = 0;
    m_bBlocking = false;
    for (const auto& spBehaviour : m_aBehaviours) {
        m_nPhases |= spBehaviour->GetPhases();
        m_bBlocking = m_bBlocking || spBehaviour->GetRunMode() == kDXRunBlocking;
    }
}

void CDXMotion::Reset()
{
    m_position = {};
    m_velocity = {};
    m_angularVelocity = {};
    m_rotation = {};
    m_fScale = 1.0F;
    m_fScaleRate = 0.0F;
    m_bAlphaInUse = false;
    m_fAlpha = 1.0F;
    m_fMaxSpeed = 0.0F;
    m_bSpeedLimit = false;
    m_aBehaviours.clear();
    Recount();
}

CDXBehaviour* CDXMotion::FindBehaviour(int nKind) const
{
    for (const auto& spBehaviour : m_aBehaviours)
        if (spBehaviour->GetKind() == nKind)
            return spBehaviour.get();
    return nullptr;
}

// Null for an index out of range. The motion keeps ownership, so the pointer is good only until
// that behaviour is removed or finishes.
CDXBehaviour* CDXMotion::GetBehaviour(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_aBehaviours.size() ? m_aBehaviours[size_t(nIndex)].get() : nullptr;
}

int CDXMotion::RemoveBehaviours(int nKind)
{
    const size_t nBefore = m_aBehaviours.size();
    std::erase_if(m_aBehaviours, [nKind](const auto& spBehaviour) { return spBehaviour->GetKind() == nKind; });
    Recount();
    return int(nBefore - m_aBehaviours.size());
}

// Adding can only set phase bits or the blocking flag, so no full recount is needed. Null is
// ignored and still returns 1.
int CDXMotion::AddBehaviour(std::unique_ptr<CDXBehaviour> spBehaviour)
{
    if (spBehaviour) {
        m_nPhases |= spBehaviour->GetPhases();
        m_bBlocking = m_bBlocking || spBehaviour->GetRunMode() == kDXRunBlocking;
        m_aBehaviours.push_back(std::move(spBehaviour));
    }
    return 1;
}

// Takes out every behaviour of that kind and puts the new one at the end of the list. It may
// therefore land behind a blocking behaviour that its predecessor stood before.
void CDXMotion::ReplaceBehaviour(std::unique_ptr<CDXBehaviour> spBehaviour)
{
    if (!spBehaviour)
        return;
    RemoveBehaviours(spBehaviour->GetKind());
    AddBehaviour(std::move(spBehaviour));
}

void CDXMotion::ClearBehaviours()
{
    m_aBehaviours.clear();
    Recount();
}

// The steps iterate over the list, or over raw pointers into it, so a behaviour must not add or
// remove behaviours of this motion from inside a step.
void CDXMotion::Update(float fElapsedMs)
{
    if (m_bBlocking) {
        UpdateSelected(fElapsedMs);
        return;
    }
    // Nothing blocks: every behaviour runs, in the steps it takes part in.
    const auto run = [&](int nPhase, auto step) {
        if (m_nPhases & nPhase)
            for (const std::unique_ptr<CDXBehaviour>& spBehaviour : m_aBehaviours)
                if (spBehaviour->GetPhases() & nPhase)
                    step(spBehaviour.get());
    };
    run(kDXPhasePre, [&](CDXBehaviour* p) { p->PreStep(*this, fElapsedMs); });
    run(kDXPhaseStep, [&](CDXBehaviour* p) { p->Step(*this, fElapsedMs); });
    Integrate(fElapsedMs);
    run(kDXPhasePost, [&](CDXBehaviour* p) { p->PostStep(*this, fElapsedMs); });
    // Asked after the post step, so a pull that has just decayed below its threshold goes in the
    // same update.
    if (m_nPhases & kDXPhaseFinishes) {
        std::erase_if(m_aBehaviours, [](const std::unique_ptr<CDXBehaviour>& spBehaviour) {
            return (spBehaviour->GetPhases() & kDXPhaseFinishes) && spBehaviour->IsFinished();
        });
        Recount();
    }
}

// With the list approach (normal), glide (blocking), pulse (normal), damping (always), the
// approach, glide and damping run while the pulse waits until the glide has gone.
void CDXMotion::UpdateSelected(float fElapsedMs)
{
    // Every always-mode behaviour runs; the others up to and including the first blocking one.
    std::vector<CDXBehaviour*> apSelected;
    bool bBlocked = false;
    for (const std::unique_ptr<CDXBehaviour>& spBehaviour : m_aBehaviours) {
        const int nRunMode = spBehaviour->GetRunMode();
        if (bBlocked && nRunMode != kDXRunAlways)
            continue;
        // Set only after the check above, so the first blocking behaviour is itself selected while
        // a second one is held back.
        bBlocked = bBlocked || nRunMode == kDXRunBlocking;
        apSelected.push_back(spBehaviour.get());
    }
    const auto run = [&](int nPhase, auto step) {
        for (CDXBehaviour* pBehaviour : apSelected)
            if (pBehaviour->GetPhases() & nPhase)
                step(pBehaviour);
    };
    run(kDXPhasePre, [&](CDXBehaviour* p) { p->PreStep(*this, fElapsedMs); });
    run(kDXPhaseStep, [&](CDXBehaviour* p) { p->Step(*this, fElapsedMs); });
    Integrate(fElapsedMs);
    run(kDXPhasePost, [&](CDXBehaviour* p) { p->PostStep(*this, fElapsedMs); });
    // Only behaviours that ran this time may finish; one held back stays in the list until its
    // turn comes.
    std::erase_if(m_aBehaviours, [&](const std::unique_ptr<CDXBehaviour>& spBehaviour) {
        return (spBehaviour->GetPhases() & kDXPhaseFinishes) &&
               std::find(apSelected.begin(), apSelected.end(), spBehaviour.get()) != apSelected.end() &&
               spBehaviour->IsFinished();
    });
    Recount();
}

// Velocities changed in the step phase already count in this frame's move. The limit rewrites the
// stored velocity, not just this move: (3, 4, 0) with a limit of 2.5 becomes (1.5, 2, 0), and 100
// ms then move the position by (0.15, 0.2, 0).
void CDXMotion::Integrate(float fElapsedMs)
{
    if (m_bSpeedLimit && Length(m_velocity) > m_fMaxSpeed) {
        D3DXVECTOR3 direction;
        D3DXVec3Normalize(&direction, &m_velocity);
        m_velocity = Times(direction, m_fMaxSpeed);
    }
    const float fSeconds = fElapsedMs / 1000.0F;
    AddTo(m_position, Times(m_velocity, fSeconds));
    AddTo(m_rotation, Times(m_angularVelocity, fSeconds));
    // Stops at zero, since a negative scale would turn the object inside out.
    m_fScale = std::max(m_fScale + m_fScaleRate * fSeconds, 0.0F);
}

// Row-vector order: the matrix multiplied in last acts last. The translation must come at the end,
// or the position itself would be turned and scaled.
D3DXMATRIX CDXMotion::GetWorldMatrix() const
{
    D3DXMATRIX world, step;
    // The x component is the yaw, a turn about the y axis, and the y component is the pitch, a
    // turn about the x axis.
    D3DXMatrixRotationYawPitchRoll(&world, m_rotation.x, m_rotation.y, m_rotation.z);
    D3DXMatrixScaling(&step, m_fScale, m_fScale, m_fScale);
    D3DXMatrixMultiply(&world, &world, &step);
    D3DXMatrixTranslation(&step, m_position.x, m_position.y, m_position.z);
    return *D3DXMatrixMultiply(&world, &world, &step);
}

// When an approach of that kind exists only its offset and rate change; the snap distance and
// bFinishOnArrival passed here count just for a newly added one. The cast relies on both approach
// kinds being used by CDXApproachBehaviour alone.
void CDXMotion::SetApproachTarget(float x, float y, float z, float fRate, float fSnapDistance, bool bFinishOnArrival,
                                  bool bRotation)
{
    const D3DXVECTOR3 offset{x, y, z};
    const int nKind = bRotation ? kDXBehaviourApproachRotation : kDXBehaviourApproach;
    if (auto* pApproach = static_cast<CDXApproachBehaviour*>(FindBehaviour(nKind))) {
        pApproach->Retarget(offset, fRate);
        return;
    }
    AddBehaviour(
        std::make_unique<CDXApproachBehaviour>(nullptr, offset, fRate, fSnapDistance, bFinishOnArrival, bRotation));
}

// Runs always and after the physics, so the box also holds while a blocking behaviour moves the
// object.
CDXBounceBehaviour::CDXBounceBehaviour(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum, float fFactor)
    : CDXBehaviour(kDXBehaviourBounce, kDXRunAlways, kDXPhasePost),
      m_minimum(minimum),
      m_maximum(maximum),
      m_fFactor(fFactor)
{
}

int CDXBounceBehaviour::PostStep(CDXMotion& motion, float /*fElapsedMs*/)
{
    D3DXVECTOR3& position = motion.m_position;
    D3DXVECTOR3& velocity = motion.m_velocity;
    const auto ceiling = [this](float& fPosition, float& fVelocity, float fMax) {
        if (fPosition > fMax) {
            fPosition = fMax;
            // Turned round only while still heading outward; otherwise a velocity already pointing
            // back inside would be sent out again. With maximum 10 and factor 0.5, position 10.5
            // at velocity 4 becomes position 10 at velocity -2.
            if (fVelocity > 0.0F)
                fVelocity = -fVelocity * m_fFactor;
        }
    };
    const auto floor = [this](float& fPosition, float& fVelocity, float fMin) {
        if (fPosition < fMin) {
            fPosition = fMin;
            if (fVelocity < 0.0F)
                fVelocity = -fVelocity * m_fFactor;
        }
    };
    ceiling(position.x, velocity.x, m_maximum.x);
    ceiling(position.y, velocity.y, m_maximum.y);
    ceiling(position.z, velocity.z, m_maximum.z);
    floor(position.x, velocity.x, m_minimum.x);
    floor(position.y, velocity.y, m_minimum.y);
    floor(position.z, velocity.z, m_minimum.z);
    return 1;
}

std::unique_ptr<CDXBehaviour> CDXBounceBehaviour::Clone() const
{
    return std::make_unique<CDXBounceBehaviour>(m_minimum, m_maximum, m_fFactor);
}

CDXDampingBehaviour::CDXDampingBehaviour(float fLinear, float fAngular)
    : CDXBehaviour(kDXBehaviourDamping, kDXRunAlways, kDXPhasePost), m_fLinear(fLinear), m_fAngular(fAngular)
{
}

// Works on the velocities after this frame's move, so the loss shows from the next frame on. A
// linear share of 0.5 over 100 ms takes 10 down to 9.5.
int CDXDampingBehaviour::PostStep(CDXMotion& motion, float fElapsedMs)
{
    AddTo(motion.m_velocity, Times(motion.m_velocity, -m_fLinear * fElapsedMs / 1000.0F));
    AddTo(motion.m_angularVelocity, Times(motion.m_angularVelocity, -m_fAngular * fElapsedMs / 1000.0F));
    return 1;
}

std::unique_ptr<CDXBehaviour> CDXDampingBehaviour::Clone() const
{
    return std::make_unique<CDXDampingBehaviour>(m_fLinear, m_fAngular);
}

CDXPullBehaviour::CDXPullBehaviour(const D3DXVECTOR3& target, float fStrength, float fDecay, bool bRotation,
                                   int nRunMode)
    : CDXBehaviour(kDXBehaviourPull, nRunMode, kDXPhaseStep | kDXPhasePost | kDXPhaseFinishes),
      m_target(target),
      m_fStrength(fStrength),
      m_fDecay(fDecay),
      m_bRotation(bRotation)
{
}

// The difference is scaled to a fixed length, so the pull is equally strong at any distance:
// strength 5 over 100 ms adds 0.5 to the speed, which for a target (3, 4, 0) away is (0.3, 0.4,
// 0). Nothing here brakes at the target, so the object can swing past and be pulled back.
int CDXPullBehaviour::Step(CDXMotion& motion, float fElapsedMs)
{
    D3DXVECTOR3 pull = Minus(m_target, m_bRotation ? motion.m_rotation : motion.m_position);
    const float fLength = Length(pull);
    // Within reach the raw difference is added, as it always was.
    if (fLength > 0.0001F)
        pull = Times(pull, m_fStrength * fElapsedMs / 1000.0F / fLength);
    AddTo(m_bRotation ? motion.m_angularVelocity : motion.m_velocity, pull);
    return 1;
}

int CDXPullBehaviour::PostStep(CDXMotion& /*motion*/, float fElapsedMs)
{
    // Strength 5 with decay 2 drops to 4 after 100 ms.
    m_fStrength -= m_fStrength * (m_fDecay * fElapsedMs / 1000.0F);
    return 1;
}

bool CDXPullBehaviour::IsFinished() const
{
    // The end depends on the strength, not on arrival. With a decay of 0 the strength never
    // shrinks, and a blocking pull then holds back the later behaviours until it is removed.
    return std::fabs(m_fStrength) <= 0.0001F;
}

std::unique_ptr<CDXBehaviour> CDXPullBehaviour::Clone() const
{
    return std::make_unique<CDXPullBehaviour>(m_target, m_fStrength, m_fDecay, m_bRotation);
}

CDXGlideBehaviour::CDXGlideBehaviour(const D3DXVECTOR3& target, float fRemainingMs)
    : CDXBehaviour(kDXBehaviourGlide, kDXRunBlocking, kDXPhaseStep | kDXPhaseFinishes),
      m_target(target),
      m_fRemainingMs(fRemainingMs),
      m_fStartMs(fRemainingMs)
{
}

int CDXGlideBehaviour::Step(CDXMotion& motion, float fElapsedMs)
{
    // Keeps the division below away from zero; IsFinished uses the same limit.
    if (m_fRemainingMs < 0.1F)
        return 1;
    const D3DXVECTOR3 way = Minus(m_target, motion.m_position);
    // Covers elapsed / remaining of the way still left, which comes out as an even speed: 10 units
    // in 1000 ms move 1 in the first 100 ms, then 9 * 100 / 900 = 1 again. Measuring the way anew
    // each time also makes up for anything else that moved the object.
    const D3DXVECTOR3 step = Times(way, 1000.0F / m_fRemainingMs * (fElapsedMs / 1000.0F));
    // A frame as long as the remaining time or longer would overshoot, so it lands on the target
    // exactly.
    if (Length(way) <= Length(step))
        motion.m_position = m_target;
    else
        AddTo(motion.m_position, step);
    m_fRemainingMs -= fElapsedMs;
    return 1;
}

bool CDXGlideBehaviour::IsFinished() const
{
    return m_fRemainingMs < 0.1F;
}

std::unique_ptr<CDXBehaviour> CDXGlideBehaviour::Clone() const
{
    return std::make_unique<CDXGlideBehaviour>(m_target, m_fStartMs);
}

// The kind follows bRotation, so one approach for the position and one for the rotation can be
// found and retargeted separately in the same motion.
CDXApproachBehaviour::CDXApproachBehaviour(const D3DXVECTOR3* pReference, const D3DXVECTOR3& offset, float fRate,
                                           float fSnapDistance, bool bFinishOnArrival, bool bRotation)
    : CDXBehaviour(bRotation ? kDXBehaviourApproachRotation : kDXBehaviourApproach, kDXRunNormal,
                   kDXPhaseStep | kDXPhaseFinishes),
      m_pReference(pReference),
      m_offset(offset),
      m_fRate(fRate),
      m_fSnapDistance(fSnapDistance),
      m_bFinishOnArrival(bFinishOnArrival),
      m_bRotation(bRotation)
{
}

int CDXApproachBehaviour::Step(CDXMotion& motion, float fElapsedMs)
{
    D3DXVECTOR3& current = m_bRotation ? motion.m_rotation : motion.m_position;
    // Read again at each step, so the object follows a reference that moves. Without a reference
    // the offset is the target itself.
    D3DXVECTOR3 target = m_pReference ? *m_pReference : D3DXVECTOR3{};
    AddTo(target, m_offset);
    const D3DXVECTOR3 way = Minus(target, current);
    float fShare = 0.0F;
    // The only place where the behaviour can finish: with a snap distance of 0 it goes on easing
    // for good. Without bFinishOnArrival it snaps but stays in the list and keeps holding the
    // object to the target.
    if (m_fSnapDistance > 0.0F && Length(way) <= m_fSnapDistance) {
        fShare = 1.0F;
        if (m_bFinishOnArrival)
            m_bFinished = true;
    } else {
        // A share of what is left, so the object slows as it nears: rate 5 over 100 ms takes half,
        // 10 units away becoming 5, then 2.5. Capped at 1 so a long frame cannot overshoot.
        fShare = std::min(m_fRate * fElapsedMs / 1000.0F, 1.0F);
    }
    AddTo(current, Times(way, fShare));
    return 1;
}

// The clone shares the reference pointer, so the reference must outlive the copy as well.
std::unique_ptr<CDXBehaviour> CDXApproachBehaviour::Clone() const
{
    return std::make_unique<CDXApproachBehaviour>(m_pReference, m_offset, m_fRate, m_fSnapDistance, m_bFinishOnArrival,
                                                  m_bRotation);
}

void CDXApproachBehaviour::Retarget(const D3DXVECTOR3& offset, float fRate)
{
    m_offset = offset;
    m_fRate = fRate;
    // Dropped so that the new offset is taken as an absolute target.
    m_pReference = nullptr;
}

CDXRampBehaviour::CDXRampBehaviour(int nKind, float fA, float fB, float fDurationMs, int nDirection, bool bFinishAtEnd)
    : CDXBehaviour(nKind, kDXRunNormal, kDXPhaseStep | kDXPhaseFinishes),
      m_fA(fA),
      m_fB(fB),
      m_fDurationMs(fDurationMs),
      m_nDirection(nDirection),
      m_bFinishAtEnd(bFinishAtEnd)
{
}

int CDXRampBehaviour::Step(CDXMotion& motion, float fElapsedMs)
{
    // A zero duration would step by infinity; it jumps to the end instead.
    const float fStep = m_fDurationMs > 0.0F ? (m_fB - m_fA) / m_fDurationMs * fElapsedMs : m_fB - m_fA;
    if (std::fabs(fStep) <= 0.00001F)
        return 1;
    float& fValue = Value(motion);
    // Starts from the motion's present value, not from A, so a value already halfway needs half
    // the duration. A = 1, B = 2 over 500 ms moves 0.2 in 100 ms. When A is above B the step is
    // negative, and direction 1 still leads to B.
    const float fNext = m_nDirection == 1 ? fValue + fStep : fValue - fStep;
    // A may be the larger end, while clamp needs its lower bound first. A value that starts
    // outside the range is pulled into it.
    const float fClamped = std::clamp(fNext, std::min(m_fA, m_fB), std::max(m_fA, m_fB));
    if (GetKind() == kDXBehaviourAlphaRamp)
        motion.m_bAlphaInUse = true;
    fValue = fClamped;
    // Done only at the end it is heading for; without bFinishAtEnd it stays and holds the value
    // there.
    if (m_bFinishAtEnd && ((m_nDirection == 1 && std::fabs(fClamped - m_fB) <= 0.001F) ||
                           (m_nDirection == 0 && std::fabs(fClamped - m_fA) <= 0.001F)))
        m_bFinished = true;
    return 1;
}

std::unique_ptr<CDXBehaviour> CDXScaleRampBehaviour::Clone() const
{
    return CloneAs<CDXScaleRampBehaviour>();
}

std::unique_ptr<CDXBehaviour> CDXAlphaRampBehaviour::Clone() const
{
    return CloneAs<CDXAlphaRampBehaviour>();
}

// Takes no part in finishing, so it lasts until it is removed.
CDXPulseBehaviour::CDXPulseBehaviour(float fPeriodMs, bool bPaused)
    : CDXBehaviour(kDXBehaviourPulse, kDXRunNormal, kDXPhaseStep), m_bPaused(bPaused), m_fPeriodMs(fPeriodMs)
{
}

int CDXPulseBehaviour::Step(CDXMotion& motion, float fElapsedMs)
{
    // Counted while paused too, so on resuming the alpha jumps to where the wave would have been;
    // during the pause it keeps its last value.
    m_fAccumulatedMs += fElapsedMs;
    if (m_bPaused || m_fPeriodMs <= 0.0F)
        return 1;
    motion.m_bAlphaInUse = true;
    const float fCycles = m_fAccumulatedMs / m_fPeriodMs;
    const float fPhase = fCycles - std::trunc(fCycles);
    // A triangle wave, up in the first half of the period and down in the second. With a period of
    // 1000, 1250 ms give phase 0.25, wave 0.5 and alpha 0.85; the low of 0.7 comes at phase 0.5.
    const float fWave = fPhase < 0.5F ? 2.0F * fPhase : 1.0F - 2.0F * (fPhase - 0.5F);
    motion.m_fAlpha = 1.0F - 0.3F * fWave;
    return 1;
}

std::unique_ptr<CDXBehaviour> CDXPulseBehaviour::Clone() const
{
    return std::make_unique<CDXPulseBehaviour>(m_fPeriodMs, m_bPaused);
}

CDXSpinBehaviour::CDXSpinBehaviour() : CDXBehaviour(kDXBehaviourSpin, kDXRunNormal, kDXPhaseStep)
{
    m_random.SeedRandom();
}

int CDXSpinBehaviour::Step(CDXMotion& motion, float fElapsedMs)
{
    // The velocities are drawn at the first step, not in the constructor, because only here is the
    // motion at hand. They replace any angular velocity it had.
    if (m_bNotStarted) {
        m_bNotStarted = false;
        auto spin = [this] { return 4.0F + 4.0F * float(m_random.Draw()) / 32768.0F; };
        motion.m_angularVelocity.z = spin();
        motion.m_angularVelocity.y = spin();
        motion.m_angularVelocity.x = spin();
    }
    D3DXVECTOR3& spin = motion.m_angularVelocity;
    // Loses its own size per second, so 6 becomes 5.4 after 100 ms. The floor below keeps each
    // axis turning and also lifts a negative velocity to 0.05.
    AddTo(spin, Times(spin, -fElapsedMs / 1000.0F));
    for (float* pAxis : {&spin.x, &spin.y, &spin.z})
        *pAxis = std::max(*pAxis, 0.05F);
    return 1;
}

std::unique_ptr<CDXBehaviour> CDXSpinBehaviour::Clone() const
{
    // Nothing is carried over: the clone seeds its own generator and draws a new tumble at its
    // first step.
    return std::make_unique<CDXSpinBehaviour>();
}
