#pragma once
// A plain stored property of a widget: a virtual getter and setter pair over
// one member, the getter named get<Name> and the setter set<Name>. Properties
// whose setter does more than store are written out by hand.
#define SP_PROPERTY(Type, Name, member)                        \
    virtual Type get##Name() const { return member; }          \
    virtual void set##Name(Type value) { member = value; }
