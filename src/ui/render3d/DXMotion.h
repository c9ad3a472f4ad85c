#pragma once
// CDXMotion: where a scene object is and how it moves, turns, grows and fades, with the list of
// behaviours that change that over time. Update runs the behaviours around the physics step:
// every always-mode behaviour runs, the others up to and including the first blocking one, so
// a blocking behaviour holds back the ones after it until it finishes. The record owns its
// behaviours; a copy clones them and starts with the alpha-in-use flag cleared.
// Thread: none of its own; the owning object's drawing or update thread.

#include <memory>
#include <vector>

#include "core/Random.h"
#include "platform/render3d/DXMath.h"

class CDXMotion;

// How a behaviour runs: 0 while nothing blocks it, 1 always, 2 blocking the later ones.
inline constexpr int kDXRunNormal = 0;
inline constexpr int kDXRunAlways = 1;
inline constexpr int kDXRunBlocking = 2;

// Behaviour kinds.
inline constexpr int kDXBehaviourBounce = 0;
inline constexpr int kDXBehaviourDamping = 1;
inline constexpr int kDXBehaviourPull = 2;
inline constexpr int kDXBehaviourGlide = 3;
inline constexpr int kDXBehaviourApproach = 6;
inline constexpr int kDXBehaviourApproachRotation = 7;
inline constexpr int kDXBehaviourScaleRamp = 8;
inline constexpr int kDXBehaviourAlphaRamp = 9;
inline constexpr int kDXBehaviourPulse = 10;
inline constexpr int kDXBehaviourSpin = 12;

// The steps a behaviour takes part in; Update calls no other. A behaviour that does not name
// them takes part in all.
inline constexpr int kDXPhasePre = 1;
inline constexpr int kDXPhaseStep = 2;
inline constexpr int kDXPhasePost = 4;
// It may finish (IsFinished is asked).
inline constexpr int kDXPhaseFinishes = 8;
inline constexpr int kDXAllPhases = kDXPhasePre | kDXPhaseStep | kDXPhasePost | kDXPhaseFinishes;

class CDXBehaviour {
public:
    CDXBehaviour(int nKind, int nRunMode, int nPhases = kDXAllPhases)
        : m_nKind(nKind), m_nRunMode(nRunMode), m_nPhases(nPhases)
    {
    }
    virtual ~CDXBehaviour() = default;
    CDXBehaviour(const CDXBehaviour&) = default;
    CDXBehaviour& operator=(const CDXBehaviour&) = delete;

    virtual int PreStep(CDXMotion& /*motion*/, float /*fElapsedMs*/) { return 1; }
    virtual int Step(CDXMotion& /*motion*/, float /*fElapsedMs*/) { return 1; }
    virtual int PostStep(CDXMotion& /*motion*/, float /*fElapsedMs*/) { return 1; }
    virtual bool IsFinished() const { return false; }
    // A copy with the parameters and its running state started afresh.
    virtual std::unique_ptr<CDXBehaviour> Clone() const = 0;

    int GetKind() const { return m_nKind; }
    int GetRunMode() const { return m_nRunMode; }
    int GetPhases() const { return m_nPhases; }

private:
    const int m_nKind;
    const int m_nRunMode;
    const int m_nPhases;
};

// What a motion shows of an object: where it stands, how it is turned, its size and alpha.
struct SDXPose {
    D3DXVECTOR3 position;
    D3DXVECTOR3 rotation;
    float fScale = 1.0F;
    float fAlpha = 1.0F;
    bool bAlphaInUse = false;

    // Alike to well below what a frame can show.
    bool IsNear(const SDXPose& other) const;
};

class CDXMotion {
public:
    CDXMotion() = default;
    CDXMotion(const CDXMotion& other);
    CDXMotion& operator=(const CDXMotion& other);
    ~CDXMotion();

    void Reset();
    // The first behaviour of the kind; null for none.
    CDXBehaviour* FindBehaviour(int nKind) const;
    // How many went.
    int RemoveBehaviours(int nKind);
    int AddBehaviour(std::unique_ptr<CDXBehaviour> spBehaviour);
    void ReplaceBehaviour(std::unique_ptr<CDXBehaviour> spBehaviour);
    void ClearBehaviours();
    int GetBehaviourCount() const { return int(m_aBehaviours.size()); }
    CDXBehaviour* GetBehaviour(int nIndex) const;

    // One animation step: the behaviours around the physics.
    void Update(float fElapsedMs);
    // The physics alone: speed limit, position, rotation and scale.
    void Integrate(float fElapsedMs);
    // Yaw-pitch-roll rotation, uniform scale, then the translation to the position.
    D3DXMATRIX GetWorldMatrix() const;
    SDXPose GetPose() const { return SDXPose{m_position, m_rotation, m_fScale, m_fAlpha, m_bAlphaInUse}; }
    // Retargets the approach of that kind (its reference dropped), or adds one.
    void SetApproachTarget(float x, float y, float z, float fRate, float fSnapDistance, bool bFinishOnArrival,
                           bool bRotation);

    D3DXVECTOR3 m_position;
    D3DXVECTOR3 m_velocity;
    D3DXVECTOR3 m_angularVelocity;
    // Yaw, pitch and roll in radians.
    D3DXVECTOR3 m_rotation;
    float m_fScale = 1.0F;
    float m_fScaleRate = 0.0F;
    // Set by the alpha behaviours: drawing then applies the alpha.
    bool m_bAlphaInUse = false;
    float m_fAlpha = 1.0F;
    float m_fMaxSpeed = 0.0F;
    bool m_bSpeedLimit = false;

private:
    void CopyFrom(const CDXMotion& other);
    // The update when a blocking behaviour holds back some of the others.
    void UpdateSelected(float fElapsedMs);
    // The steps the behaviours take part in, and whether one of them blocks.
    void Recount();

    std::vector<std::unique_ptr<CDXBehaviour>> m_aBehaviours;
    int m_nPhases = 0;
    bool m_bBlocking = false;
};

// Keeps the position inside a box; a wall turns the velocity back, times the factor.
class CDXBounceBehaviour final : public CDXBehaviour {
public:
    CDXBounceBehaviour(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum, float fFactor);
    int PostStep(CDXMotion& motion, float fElapsedMs) override;
    std::unique_ptr<CDXBehaviour> Clone() const override;

private:
    D3DXVECTOR3 m_minimum;
    D3DXVECTOR3 m_maximum;
    float m_fFactor;
};

// Takes away that share of the velocities per second.
class CDXDampingBehaviour final : public CDXBehaviour {
public:
    CDXDampingBehaviour(float fLinear, float fAngular);
    int PostStep(CDXMotion& motion, float fElapsedMs) override;
    std::unique_ptr<CDXBehaviour> Clone() const override;

private:
    float m_fLinear;
    float m_fAngular;
};

// Accelerates the position (or rotation) toward the target, the pull fading by the decay.
class CDXPullBehaviour final : public CDXBehaviour {
public:
    CDXPullBehaviour(const D3DXVECTOR3& target, float fStrength, float fDecay, bool bRotation,
                     int nRunMode = kDXRunBlocking);
    int Step(CDXMotion& motion, float fElapsedMs) override;
    int PostStep(CDXMotion& motion, float fElapsedMs) override;
    bool IsFinished() const override;
    std::unique_ptr<CDXBehaviour> Clone() const override;

private:
    D3DXVECTOR3 m_target;
    float m_fStrength;
    float m_fDecay;
    bool m_bRotation;
};

// Moves the position to the target in the remaining time, evenly.
class CDXGlideBehaviour final : public CDXBehaviour {
public:
    CDXGlideBehaviour(const D3DXVECTOR3& target, float fRemainingMs);
    int Step(CDXMotion& motion, float fElapsedMs) override;
    bool IsFinished() const override;
    std::unique_ptr<CDXBehaviour> Clone() const override;

private:
    D3DXVECTOR3 m_target;
    float m_fRemainingMs;
    const float m_fStartMs;
};

// Eases the position (or rotation) toward the reference plus the offset, at a share per second.
class CDXApproachBehaviour final : public CDXBehaviour {
public:
    // The reference, when given, must outlive the behaviour.
    CDXApproachBehaviour(const D3DXVECTOR3* pReference, const D3DXVECTOR3& offset, float fRate, float fSnapDistance,
                         bool bFinishOnArrival, bool bRotation);
    int Step(CDXMotion& motion, float fElapsedMs) override;
    bool IsFinished() const override { return m_bFinished; }
    std::unique_ptr<CDXBehaviour> Clone() const override;
    void Retarget(const D3DXVECTOR3& offset, float fRate);

private:
    const D3DXVECTOR3* m_pReference;
    D3DXVECTOR3 m_offset;
    float m_fRate;
    float m_fSnapDistance;
    bool m_bFinishOnArrival;
    bool m_bFinished = false;
    bool m_bRotation;
};

// Moves the scale (kind 8) or the alpha (kind 9) between A and B over the duration: toward B
// with the direction 1, toward A with 0.
class CDXRampBehaviour : public CDXBehaviour {
public:
    int Step(CDXMotion& motion, float fElapsedMs) override;
    bool IsFinished() const override { return m_bFinished; }

protected:
    CDXRampBehaviour(int nKind, float fA, float fB, float fDurationMs, int nDirection, bool bFinishAtEnd);
    virtual float& Value(CDXMotion& motion) const = 0;
    // A fresh one of the same kind and parameters.
    template <typename TRamp>
    std::unique_ptr<CDXBehaviour> CloneAs() const
    {
        return std::make_unique<TRamp>(m_fA, m_fB, m_fDurationMs, m_nDirection, m_bFinishAtEnd);
    }

private:
    float m_fA;
    float m_fB;
    float m_fDurationMs;
    int m_nDirection;
    bool m_bFinishAtEnd;
    bool m_bFinished = false;
};

class CDXScaleRampBehaviour final : public CDXRampBehaviour {
public:
    CDXScaleRampBehaviour(float fA, float fB, float fDurationMs, int nDirection, bool bFinishAtEnd)
        : CDXRampBehaviour(kDXBehaviourScaleRamp, fA, fB, fDurationMs, nDirection, bFinishAtEnd)
    {
    }
    std::unique_ptr<CDXBehaviour> Clone() const override;

private:
    float& Value(CDXMotion& motion) const override { return motion.m_fScale; }
};

class CDXAlphaRampBehaviour final : public CDXRampBehaviour {
public:
    CDXAlphaRampBehaviour(float fA, float fB, float fDurationMs, int nDirection, bool bFinishAtEnd)
        : CDXRampBehaviour(kDXBehaviourAlphaRamp, fA, fB, fDurationMs, nDirection, bFinishAtEnd)
    {
    }
    std::unique_ptr<CDXBehaviour> Clone() const override;

private:
    float& Value(CDXMotion& motion) const override { return motion.m_fAlpha; }
};

// Swings the alpha between 1.0 and 0.7 once a period.
class CDXPulseBehaviour final : public CDXBehaviour {
public:
    explicit CDXPulseBehaviour(float fPeriodMs, bool bPaused = false);
    int Step(CDXMotion& motion, float fElapsedMs) override;
    std::unique_ptr<CDXBehaviour> Clone() const override;
    void SetPaused(bool bPaused) { m_bPaused = bPaused; }

private:
    bool m_bPaused;
    float m_fPeriodMs;
    float m_fAccumulatedMs = 0.0F;
};

// Starts a random tumble of 4..8 radians a second about each axis that slows to 0.05.
class CDXSpinBehaviour final : public CDXBehaviour {
public:
    CDXSpinBehaviour();
    int Step(CDXMotion& motion, float fElapsedMs) override;
    std::unique_ptr<CDXBehaviour> Clone() const override;

private:
    bool m_bNotStarted = true;
    CRandom m_random;
};
